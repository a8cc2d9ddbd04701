#include "platform/framework/IntfId.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/framework/Bounded.h"
#include "platform/framework/Value.h"

namespace Vorin {
namespace {

/// In the order of `IntfId::Kind`.
constexpr std::array<std::string_view, 13> kindNames{
    "",    "Ethernet",   "Port-Channel", "Recirc-Channel", "InternalRecirc", "L3Flood", "DropVoq",
    "Cpu", "Management", "Loopback",     "Vlan",           "Vxlan",          "Tunnel"};
constexpr int kindShift = 58;

/// One number of a name. It is stored plus one, so that 0 means absent and sorts first.
struct Field {
  std::string_view separator;
  int shift;
  int width;

  constexpr U64 limit() const { return (U64{1} << width) - 1; }
  constexpr U64 stored(U64 bits) const { return (bits >> shift) & limit(); }
};
constexpr std::array<Field, 4> fields{{{"", 41, 17}, {"/", 29, 12}, {"/", 17, 12}, {".", 0, 17}}};
constexpr Field subField = fields.back();

/// Takes the field off the front of `text` and answers its bits; 0, taking nothing, if it does not stand there.
U64 takeField(std::string_view& text, const Field& field) {
  if (!text.starts_with(field.separator)) {
    return 0;
  }
  const char* begin = text.data() + field.separator.size();
  U64 number = 0;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), number);
  if (error != std::errc() || number >= field.limit() || (*begin == '0' && end - begin > 1)) {
    return 0;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return (number + 1) << field.shift;
}

}  // namespace

IntfId::IntfId(std::string_view name) {
  const auto parsed = parse(name);
  if (!parsed) {
    throw Qel::RangeException(Qel::format("'{}' is not an interface name", Qel::excerpt(name)));
  }
  *this = *parsed;
}

std::optional<IntfId> IntfId::parse(std::string_view name) {
  IntfId result;
  if (name.empty()) {
    return result;
  }
  const auto kind = std::find_if(kindNames.begin() + 1, kindNames.end(),
                                 [&](std::string_view prefix) { return name.starts_with(prefix); });
  if (kind == kindNames.end()) {
    return std::nullopt;
  }
  name.remove_prefix(kind->size());
  result.bits_ = static_cast<U64>(kind - kindNames.begin()) << kindShift;
  for (const Field& field : fields) {
    result.bits_ |= takeField(name, field);
  }
  const bool numbered = fields[0].stored(result.bits_) != 0;
  return name.empty() && (numbered || result.stringValue() == "Cpu") ? std::optional(result) : std::nullopt;
}

Pelto::String IntfId::stringValue() const {
  // Formed in place: the longest name, a kind and four numbers of up to six digits, fits, and most fit a short string.
  std::array<char, 64> name{};
  char* end = std::ranges::copy(kindNames[static_cast<std::size_t>(kind())], name.begin()).out;
  for (const Field& field : fields) {
    if (const U64 stored = field.stored(bits_)) {
      end = std::ranges::copy(field.separator, end).out;
      end = std::to_chars(end, name.end(), stored - 1).ptr;
    }
  }
  return {name.data(), end};
}

IntfId::Kind IntfId::kind() const { return static_cast<Kind>(bits_ >> kindShift); }

U32 IntfId::number() const { return static_cast<U32>(std::max<U64>(fields[0].stored(bits_), 1) - 1); }

bool SubIntfId::isSubIntfId(IntfId intf) { return subField.stored(intf.bits_) != 0; }

IntfId SubIntfId::parentIntfId(IntfId intf) {
  intf.bits_ &= ~subField.limit();
  return intf;
}

}  // namespace Vorin
