#pragma once

#include <map>
#include <set>
#include <source_location>

#include "platform/framework/Attribute.h"
#include "platform/framework/Trace.h"

// The steps that the stages of every machine are made of, each with its trace.

namespace Oyx {

/// The text of a step, and where it stands in the source.
struct Step {
  Step(const char* stepText, std::source_location stepWhere = std::source_location::current())
      : text(stepText), where(stepWhere) {}

  template <class... Args>
  void trace(const Qel::TraceHandle& handle, int level, Qel::FormatString<Args...> format, const Args&... args) const {
    if (handle.enabled(level)) [[unlikely]] {
      handle.write<Args...>(level, where.file_name(), static_cast<int>(where.line()), where.function_name(), format,
                            args...);
    }
  }

  const char* text;
  std::source_location where;
};

/// One write to an output under `keys`: see `Machine::into`.
template <class... Keys>
class [[nodiscard]] Into {
 public:
  Into(const Qel::TraceHandle& handle, Step target, const Keys&... keys)
      : handle_(handle), target_(target), keys_(keys...) {}

  // These only trace; the stage makes the write.
  void inserting() const { trace("inserting"); }
  template <class V>
  void inserting(const V& value) const {
    trace("inserting", value);
  }
  void deleting() const { trace("deleting"); }

  // These trace and write; a collection is written under the last key.
  template <class T>
  void write(Qel::Attr<T>& attribute, const std::type_identity_t<T>& value) const {
    inserting(value);
    attribute.is(value);
  }
  template <class K>
  void write(Qel::Set<K>& set, bool present) const {
    present ? inserting() : deleting();
    if (present) {
      set.is(lastKey());
    } else {
      set.del(lastKey());
    }
  }
  template <class K, class V>
  void write(Qel::Map<K, V>& map, const std::optional<std::type_identity_t<V>>& value) const {
    value ? inserting(*value) : deleting();
    if (value) {
      map.is(lastKey(), *value);
    } else {
      map.del(lastKey());
    }
  }

 private:
  static constexpr int level = 7;

  const auto& lastKey() const { return std::get<sizeof...(Keys) - 1>(keys_); }

  template <class... V>
  void trace(const char* verb, const V&... value) const {
    if (handle_.enabled(level)) [[unlikely]] {
      Pelto::String parts;
      [[maybe_unused]] int count = 0;
      std::apply([&](const auto&... key) { ((parts += Qel::format(", k{}={}", ++count, key)), ...); }, keys_);
      ((parts += Qel::format(", value={}", value)), ...);
      target_.trace(handle_, level, "into( {} ): {}{}", target_.text, verb, parts.erase(0, 1));
    }
  }

  const Qel::TraceHandle& handle_;
  Step target_;
  std::tuple<const Keys&...> keys_;
};

/// What a stream last saw for each key, so that the next event can undo what the previous one caused.
template <class K, class V>
class Cache {
 public:
  explicit Cache(const Qel::TraceHandle& handle) : handle_(handle) {}

  std::optional<V> get(const K& key, Step step = "") const {
    const auto value = peek(key);
    step.trace(handle_, level, "Got value {} with key {} from cache", value, key);
    return value;
  }

  /// Without a value the key is deleted.
  void put(const K& key, const std::optional<V>& value, Step step = "") {
    if (value) {
      step.trace(handle_, level, "Inserting value {} with key {} into cache", *value, key);
      values_.insert_or_assign(key, *value);
    } else {
      step.trace(handle_, level, "Deleting key {} from cache", key);
      values_.erase(key);
    }
  }

  /// Puts the new value and answers the old.
  std::optional<V> exchange(const K& key, const std::optional<V>& value, Step step = "") {
    auto old = get(key, step);
    put(key, value, step);
    return old;
  }

  /// A look that is no step of a stream, and leaves no trace.
  std::optional<V> peek(const K& key) const {
    const auto entry = values_.find(key);
    return entry == values_.end() ? std::nullopt : std::optional<V>(entry->second);
  }

 private:
  static constexpr int level = 6;

  const Qel::TraceHandle& handle_;
  std::map<K, V> values_;
};

/// The members that bring each key about, so that a key stands while any member does.
template <class K, class M>
class GroupBy {
 public:
  explicit GroupBy(const Qel::TraceHandle& handle) : handle_(handle) {}

  /// Adds or removes `member`; answers whether `key` still has a member.
  bool update(const K& key, const M& member, bool present, Step step = "") {
    std::set<M>& members = groups_[key];
    if (present) {
      step.trace(handle_, level, "Inserting value {} with key {} into groupby collection with key {}", member, member,
                 key);
      members.insert(member);
    } else {
      step.trace(handle_, level, "Deleting key {} from groupby collection with key {}", member, key);
      members.erase(member);
    }
    if (members.empty()) {
      groups_.erase(key);
      return false;
    }
    return true;
  }

  bool has(const K& key) const { return groups_.contains(key); }

 private:
  static constexpr int level = 6;

  const Qel::TraceHandle& handle_;
  std::map<K, std::set<M>> groups_;
};

}  // namespace Oyx
