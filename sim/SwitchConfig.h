#pragma once

#include <vector>

#include "platform/duve/ChipType.h"
#include "platform/duve/Ids.h"
#include "platform/framework/Format.h"
#include "platform/framework/IntfId.h"

namespace Sim {

/// A chip type, written by its name.
struct Chip {
  Hardware::ChipType type = Hardware::chipTypeUnknown;

  static std::optional<Chip> parse(std::string_view name);
  static Pelto::String whyInvalid(std::string_view name);
  Pelto::String stringValue() const { return enumName(type); }
  bool operator==(const Chip&) const = default;
};

/// The front-panel ports of one FAP, in order, written as ports and ranges joined by commas: "Ethernet1-8,Ethernet12".
/// An L3 flood port is listed like the others: "L3Flood1,Ethernet1-8".
struct PortList {
  static constexpr std::size_t maxSize = 200;

  std::vector<Vorin::IntfId> ports;

  static std::optional<PortList> parse(std::string_view text);
  /// Why `text` is not a list of ports; empty if it is one.
  static Pelto::String whyInvalid(std::string_view text);
  Pelto::String stringValue() const;
  bool operator==(const PortList&) const = default;
};

/// A FAP's slot, a linecard named by its id: Linecard1 to Linecard65535, the ids that `sflowAccelPPEnable` and
/// `slotDisabled` take. Each id has one name, written without leading zeros, so that two slots never meet in one id.
struct SlotName {
  static constexpr Fru::SlotId firstId = 1;

  Fru::SlotId id = firstId;

  static std::optional<SlotName> parse(std::string_view text);
  static Pelto::String whyInvalid(std::string_view text);
  Pelto::String stringValue() const;
  bool operator==(const SlotName&) const = default;
};

/// Why a slot's record would be wrong: it holds only the slot's first FAP id and its number of FAPs, so the ids of a
/// slot's FAPs follow one another, and `fap` lies apart from the others of `slot`, with `between` of `betweenSlot`
/// there.
Pelto::String apartFromSlot(std::string_view fap, std::string_view slot, std::string_view between,
                            std::string_view betweenSlot);

struct FapConfig {
  Pelto::String name;
  Chip chip;
  PortList ports;
  /// A `SlotName`'s text; the scenario's reader refuses any other.
  Pelto::String slot = "Linecard1";
  /// The core clock.
  U32 clockKhz = 1000000;
  /// The port that sends the datagrams of the FAP's Eventor engine; none by default.
  Vorin::IntfId eventor;

  QEL_FIELDS(name, chip, ports, slot, clockKhz, eventor);
  bool operator==(const FapConfig&) const = default;
};

/// The hardware that a switch starts with.
struct SwitchConfig {
  /// Numbered from 0.
  std::vector<FapConfig> faps;
};

}  // namespace Sim
