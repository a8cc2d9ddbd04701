#pragma once

#include "platform/framework/Value.h"

namespace Host {

/// The first place where `found` is not as `expected`, in words; nothing if it is. Maps match as subsets, lists
/// exactly, and null stands for absent.
std::optional<Pelto::String> findMismatch(const Pelto::String& path, const Qel::Value& expected,
                                          const Qel::Value& found);

}  // namespace Host
