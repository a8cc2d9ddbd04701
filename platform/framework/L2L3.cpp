/*
 * Holds VRF names to 100 bytes, not characters: at 101 the constructor throws, `parse` answers
 * nothing and `whyInvalid` gives the reason. The empty name passes all three.
 */
#include "platform/framework/L2L3.h"

namespace L3 {

VrfName::VrfName(Pelto::String name) : name_(std::move(name)) {
  if (name_.size() > maxLength()) {
    throw Qel::RangeException("Qel::String::bytes > maxLength() not allowed");
  }
}

std::optional<VrfName> VrfName::parse(std::string_view text) {
  if (text.size() > maxLength()) {
    return std::nullopt;
  }
  return VrfName(Pelto::String(text));
}

Pelto::String VrfName::whyInvalid(std::string_view text) {
  if (text.size() > maxLength()) {
    return Qel::format("a VRF name holds at most {} bytes, and this one holds {}", maxLength(), text.size());
  }
  return "";
}

}  // namespace L3
