#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = std::uint64_t;
using S8 = std::int8_t;
using S16 = std::int16_t;
using S32 = std::int32_t;
using S64 = std::int64_t;

namespace Pelto {

using String = std::string;

/// A counted reference. It works on an incomplete type. A pointer to an owner is plain, never one of these.
template <class T>
using Ptr = std::shared_ptr<T>;

/// The base of objects that have an identity and live as long as somebody holds them.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node();
};

/// A further reference to `node`; null while it is being constructed or destroyed, or if no `Ptr` owns it.
template <class T>
Ptr<T> hold(T* node) {
  auto owner = node->weak_from_this().lock();
  return owner ? Ptr<T>(std::move(owner), node) : nullptr;
}

}  // namespace Pelto

namespace Qel {

using String = Pelto::String;
using Seconds = double;

template <class T>
using Optional = std::optional<T>;

}  // namespace Qel
