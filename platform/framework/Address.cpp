/*
 * Converts Ethernet addresses, IP addresses and prefixes to and from text. Each parser fills a
 * local result and returns it only if the whole text is valid. Prefixes build on the address
 * functions; for both, the empty text means none, while an Ethernet address refuses it.
 */
#include "platform/framework/Address.h"

#include <arpa/inet.h>

#include <charconv>

namespace Vorin {

std::optional<EthAddr> EthAddr::parse(std::string_view text) {
  EthAddr result;
  // Six bytes take 3 * 6 - 1 = 17 characters. The loop reads at fixed offsets without further
  // bounds checks, so it relies on this length.
  if (text.size() != 3 * result.bytes.size() - 1) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < result.bytes.size(); ++i) {
    const char* digits = text.data() + 3 * i;
    // Both characters must be digits: "a:" stops the conversion after one. The first byte has no
    // separator before it to read.
    if (std::from_chars(digits, digits + 2, result.bytes[i], 16).ptr != digits + 2 || (i > 0 && digits[-1] != ':')) {
      return std::nullopt;
    }
  }
  return result;
}

Pelto::String EthAddr::stringValue() const {
  Pelto::String text;
  for (const U8 byte : bytes) {
    text += fmt::format(":{:02x}", byte);
  }
  // Each byte brought a colon in front; the first one is cut off.
  return text.substr(1);
}

std::optional<IpGenAddr> IpGenAddr::parse(std::string_view text) {
  // inet_pton needs a terminated string, which a view need not be.
  const Pelto::String terminated(text);
  IpGenAddr result;
  // An IPv4 address fills four bytes; the other twelve stay zero, as comparison and
  // isUnspecified() expect.
  if (inet_pton(AF_INET, terminated.c_str(), result.bytes_.data()) == 1) {
    result.family_ = AddressFamily::ipv4;
  } else if (inet_pton(AF_INET6, terminated.c_str(), result.bytes_.data()) == 1) {
    result.family_ = AddressFamily::ipv6;
  } else if (!text.empty()) {
    return std::nullopt;
  }
  return result;
}

Pelto::String IpGenAddr::stringValue() const {
  char text[INET6_ADDRSTRLEN] = "";
  if (family_ != AddressFamily::unknown) {
    inet_ntop(family_ == AddressFamily::ipv4 ? AF_INET : AF_INET6, bytes_.data(), text, sizeof(text));
  }
  return text;
}

std::optional<IpGenPrefix> IpGenPrefix::parse(std::string_view text) {
  IpGenPrefix result;
  if (text.empty()) {
    return result;
  }
  const auto slash = text.find('/');
  const auto addr = IpGenAddr::parse(text.substr(0, slash));
  // The address parser accepts the empty text, so "/24" has to be refused here.
  if (!addr || addr->af() == AddressFamily::unknown) {
    return std::nullopt;
  }
  const U32 maxLen = addr->af() == AddressFamily::ipv4 ? 32 : 128;
  U32 len = maxLen;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), len);
    // The number must reach the end of the text, so "24x" fails, as does 33 for IPv4.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || len > maxLen) {
      return std::nullopt;
    }
  }
  result.addr_ = *addr;
  result.len_ = static_cast<U8>(len);
  return result;
}

Pelto::String IpGenPrefix::stringValue() const {
  return addr_.af() == AddressFamily::unknown ? Pelto::String() : addr_.stringValue() + "/" + std::to_string(len_);
}

U32 IpGenAddr::v4Addr() const {
  return family_ == AddressFamily::ipv4 ? U32{bytes_[0]} << 24 | U32{bytes_[1]} << 16 | U32{bytes_[2]} << 8 | bytes_[3]
                                        : 0;
}

}  // namespace Vorin
