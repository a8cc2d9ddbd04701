// What the run keeps on purpose where a start of its final state writes otherwise, and what the run did that such a
// start cannot know. Each exception is a claim that no user can meet the difference that it excuses, and says why.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <ranges>
#include <set>
#include <tuple>

#include "host/Yaml.h"
#include "platform/duve/Catalogue.h"
#include "platform/duve/FapRevision.h"
#include "platform/entities/VazaVivo.h"
#include "sim/Chips.h"
#include "tests/faults/OracleParts.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"

namespace Faults {

namespace {

constexpr std::string_view componentIds = "hardware/duve/mivo > sourceComponentIdMap > ";

/// The member at a path of names below `value`; null where one is missing.
const Qel::Value* memberAt(const Qel::Value* value, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    value = value ? value->find(name) : nullptr;
  }
  return value;
}

/// A map's members; none of another value.
const std::vector<Qel::Value::Member>& mapOf(const Qel::Value* value) {
  static const std::vector<Qel::Value::Member> none;
  return value && value->isMap() ? value->asMap() : none;
}

/// The nexthop groups of a TAP source: a tap port's, each entry whatever its flag, or a policy class's that it flags.
std::vector<std::string> nexthopGroupsOf(TestSwitch& sw, const std::string& source) {
  std::vector<std::string> groups;
  const Qel::Value hwConfig = sw.read("tapagg/hwconfig");
  if (const Qel::Value* tap = memberAt(&hwConfig, {"tapPort", source, "tapNexthopGroup"})) {
    for (const auto& [group, flag] : mapOf(tap)) {
      groups.push_back(group);
    }
    return groups;
  }
  const Qel::Value groupConfig = sw.read("tapagg/pmapgroupconfig");
  for (const auto& [entity, config] : mapOf(groupConfig.find("entityPtr"))) {
    for (const auto& [group, flag] :
         mapOf(memberAt(&config, {"tapAggInternalNexthopGroupMap", source, "nexthopGroup"}))) {
      if (flag.isScalar() && flag.asBool()) {
        groups.push_back(group);
      }
    }
  }
  return groups;
}

/// Whether the run keeps `source`'s component id as the agent keeps it when the last via of its groups goes: the
/// source has two or more groups and none has a chosen via, no other source holds the id, and neither a multicast
/// request of it nor a destination of the source stands.
bool componentIdKeptWithoutVia(TestSwitch& sw, const std::string& source) {
  const Qel::Value mivo = sw.read("hardware/duve/mivo");
  const Qel::Value* ids = mivo.find("sourceComponentIdMap");
  const Qel::Value* id = ids ? ids->find(source) : nullptr;
  if (!id || !id->isScalar()) {
    return false;
  }
  for (const auto& [other, otherId] : mapOf(ids)) {
    if (other != source && otherId == *id) {
      return false;
    }
  }
  if (memberAt(&mivo, {"tapNexthopGroupDestination", source}) ||
      memberAt(&mivo, {"policyNexthopGroupDestination", source})) {
    return false;
  }
  const Qel::Value requests = sw.read("hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig");
  if (memberAt(&requests, {"request", "24," + id->asText()})) {
    return false;
  }
  const std::vector<std::string> groups = nexthopGroupsOf(sw, source);
  const Qel::Value selection = sw.read("hardware/duve/tapagg/mcastNhgSelection");
  return groups.size() >= 2 && std::ranges::none_of(groups, [&](const std::string& group) {
           return memberAt(&selection, {"chosenIntf", group}) != nullptr;
         });
}

}  // namespace

/// What the run holds on purpose that a cold start of the same state lacks: left out of the run where the cold start
/// lacks it or holds 0.
bool keptOnPurpose(TestSwitch& sw, const RunHistory& history, const std::string& place) {
  // A share's mask, once set up for a FAP, is never taken away; a start sets up only those that it uses. A FAP of
  // another type that comes to the id gets its own chip's mask (agent/fap-of-another-type-at-a-vacated-id.yaml). A
  // mask reaches the chip only through the share's entries, whose bits the chips' entries show.
  if (place.starts_with("hardware/duve/shared-table/") && place.find(" > entryMask > ") != std::string::npos) {
    return true;
  }
  // The label service's client type, which postcard telemetry gives its clients when it first runs; nothing takes it
  // away, and a start that never runs postcard telemetry leaves it 0. Postcard gives the same type when it runs again
  // (postcard/jericho2-gone-and-back.yaml).
  if (place.starts_with("hardware/duve/ipkgvLabel/config/") && place.ends_with(" > ipkgvType")) {
    return true;
  }
  // The accelerator's list of the configured features that it leaves to software keeps its last content once it
  // stops, and only the next start's reporter rebuilds it: a start that finds it stopped makes no reporter and lists
  // none. Started again, it lists what a start lists (sflow-accel/inactive-features.yaml). Only the list that the
  // stop left is kept so, while the accelerator has not run since; the oracle checks the list after each step while
  // the accelerator runs, and what each stop leaves (Oracle.cpp).
  if (place == "hardware/sflowAccel/status/duve > inactiveFeature") {
    const Qel::Value status = sw.read("hardware/sflowAccel/status/duve");
    const Qel::Value* running = status.find("running");
    const Qel::Value* listed = status.find("inactiveFeature");
    return (!running || !running->asBool()) && listed && history.inactiveFeaturesAtStop == listed->stringValue();
  }
  // A source of two or more nexthop groups keeps its component id while none of its groups has a chosen via, so that
  // a via that comes back finds the same multicast group; its members, its request and its destination went with the
  // last via. A start of the same state takes no id for it (tap/nexthop-group-trouble.yaml).
  return place.starts_with(componentIds) && componentIdKeptWithoutVia(sw, place.substr(componentIds.size()));
}

namespace {

/// The registers of a port's MAC that TAP aggregation writes, each with its field and the default that it gives a port
/// that is no tap port.
struct MacDefault {
  std::string_view table;
  std::string_view field;
  U64 value;
};
const std::vector<MacDefault> macDefaults{{"CdmacRsvMask", "mask", 0x20858},
                                          {"ClportMacRsvMask", "mask", 0x20858},
                                          {"CdmacRxMaxSize", "rxMaxSize", 16360},
                                          {"ClmacRxMaxSize", "rxMaxSize", 16360}};
/// The port table whose LLR profile a tap port's VXLAN stripping writes; an entry of 16 bits holds four ports.
constexpr std::string_view ptcTable = "IppeLlrPtcTable";
constexpr unsigned ptcProfileBits = 4;

/// The identifiers that a MAC register takes: the NIF ports of a chip, below the largest count of any chip.
constexpr U16 nifPortBound = 1280;

/// The snapshot's place of each MAC register entry that a FAP's chip has, with its table; several NIF ports may share
/// one.
std::map<std::string, std::string_view> macPlaces(U16 fap, Hardware::ChipType chipType) {
  std::map<std::string, std::string_view> places;
  for (const MacDefault& mac : macDefaults) {
    const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(mac.table);
    for (U16 nif = 0; table && nif < nifPortBound; ++nif) {
      if (const auto at = table->address(chipType, {.identifier = nif})) {
        places.emplace(
            fmt::format("chip {} block {} access {} address {:#x}", fap, at->dstBlk, at->accType, at->schanAddr),
            mac.table);
      }
    }
  }
  return places;
}

}  // namespace

/// Every place of a port's MAC or PTC entry that a port holds now: the snapshot's place of each MAC register of its
/// NIF port, and "PTC fap core entry"; and each FAP port and egress queue pair that a port holds, "port fap core
/// fapPort" and "qpair fap core pair".
std::set<std::string> portPlacesHeld(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* nifPorts = status.find("nifPortId");
  const Qel::Value* systemPorts = status.find("systemPhyPortId");
  const Qel::Value* portMap = status.find("portMap");
  const AsicUtils::AccessorClass* ptc = AsicUtils::Catalogue::find(ptcTable);
  const Qel::Value tmMapping = sw.read("hardware/duve/tm/mapping");
  const Qel::Value* portTmMap = tmMapping.find("portTmMap");
  std::set<std::string> held;
  for (const auto& [intf, systemPort] :
       systemPorts && systemPorts->isMap() ? systemPorts->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* at = portMap ? portMap->find(systemPort.stringValue()) : nullptr;
    const auto fap = at ? static_cast<U16>(at->find("fapId")->asUnsigned(std::numeric_limits<U16>::max())) : 0;
    const Sim::ChipStore* chip = at ? sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(fap)) : nullptr;
    if (!chip) {
      continue;
    }
    const Qel::Value* nif = nifPorts ? nifPorts->find(intf) : nullptr;
    for (const MacDefault& mac : nif ? macDefaults : std::vector<MacDefault>{}) {
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(mac.table);
      const auto place =
          table ? table->address(chip->chipType(), {.identifier = static_cast<U16>(nif->asUnsigned(nifPortBound))})
                : std::nullopt;
      if (place) {
        held.insert(fmt::format("chip {} block {} access {} address {:#x}", fap, place->dstBlk, place->accType,
                                place->schanAddr));
      }
    }
    const auto field = ptc ? ptc->field(chip->chipType(), "llrPtcProfile") : std::nullopt;
    const U64 portsPerEntry = field ? std::max<U64>(field->width / ptcProfileBits, 1) : 1;
    const U64 fapPort = at->find("fapPortId")->asUnsigned(std::numeric_limits<U32>::max());
    held.insert(fmt::format("PTC {} {} {}", fap, at->find("core")->stringValue(), fapPort / portsPerEntry));
    held.insert(fmt::format("port {} {} {}", fap, at->find("core")->stringValue(), fapPort));
    const Qel::Value* tm = portTmMap ? portTmMap->find(systemPort.stringValue()) : nullptr;
    const Qel::Value* base = tm ? tm->find("baseQPair") : nullptr;
    const Qel::Value* count = tm ? tm->find("numQPairs") : nullptr;
    for (U64 pair = base ? base->asUnsigned(std::numeric_limits<U32>::max()) : 0,
             end = pair + (count ? count->asUnsigned(std::numeric_limits<U32>::max()) : 0);
         pair < end; ++pair) {
      held.insert(fmt::format("qpair {} {} {}", fap, at->find("core")->stringValue(), pair));
    }
  }
  return held;
}

std::map<std::pair<U64, U64>, std::set<std::string>> portsByCore(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* systemPorts = status.find("systemPhyPortId");
  const Qel::Value* portMap = status.find("portMap");
  std::map<std::pair<U64, U64>, std::set<std::string>> ports;
  for (const auto& [intf, systemPort] :
       systemPorts && systemPorts->isMap() ? systemPorts->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* at = portMap ? portMap->find(systemPort.stringValue()) : nullptr;
    const Qel::Value* fap = at ? at->find("fapId") : nullptr;
    const Qel::Value* core = at ? at->find("core") : nullptr;
    const Qel::Value* fapPort = at ? at->find("fapPortId") : nullptr;
    if (fap && core && fapPort) {
      ports[{fap->asUnsigned(std::numeric_limits<U16>::max()), core->asUnsigned(std::numeric_limits<U8>::max())}]
          .insert(fmt::format("{} {}", intf, fapPort->stringValue()));
    }
  }
  return ports;
}

std::optional<U64> recycleChannelOf(TestSwitch& sw, const std::string& qpair) {
  unsigned fap = 0;
  unsigned core = 0;
  unsigned pair = 0;
  if (std::sscanf(qpair.c_str(), "qpair %u %u %u", &fap, &core, &pair) != 3) {
    return std::nullopt;
  }
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  const AsicUtils::AccessorClass* map = AsicUtils::Catalogue::find("MirrQpToChannelMap");
  const auto field = chip && map ? map->field(chip->chipType(), "channel") : std::nullopt;
  const AsicUtils::Position position{.identifier = static_cast<U16>(core), .tableEntry = pair};
  const auto location = field ? Sim::ChipStore::Location::of(*map, chip->chipType(), position) : std::nullopt;
  if (!location) {
    return std::nullopt;
  }
  const U64 channel =
      field->decode(chip->read(*location, map->create(chip->chipType())->image().size())).bits(0, field->width);
  return channel ? std::optional(channel) : std::nullopt;
}

namespace {

/// The bits of a chip entry's text, the hexadecimal bytes of its image from the lowest; none if it holds more than 64.
std::optional<U64> imageBits(const std::string& text) {
  if (text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  U64 bits = 0;
  for (std::size_t byte = 0; byte < text.size() / 2; ++byte) {
    const U64 value = std::stoull(text.substr(2 * byte, 2), nullptr, 16);
    if (byte >= sizeof bits) {
      if (value != 0) {
        return std::nullopt;
      }
      continue;
    }
    bits |= value << (8 * byte);
  }
  return bits;
}

}  // namespace

/// Leaves out of the run the MAC and PTC entries that it holds on purpose where the cold start holds nothing:
/// - Once TAP aggregation is off, a MAC register that holds exactly the default that TAP aggregation gives a port that
///   is no tap port: a start with it off writes no MAC, and the chips read 0 from reset. Turned on again, with another
///   tap port, the MACs hold what a start writes (tap/hardware/mode-off-then-on-elsewhere.yaml).
/// - An entry at a place that no port holds since a restart's patch changed the port lists (`leftByRestart`): it keeps
///   what the agent before the restart wrote, for no start writes where no port is. Run time clears such a place
///   itself when its port moves away, and a port that comes to it gets there what a start writes for it
///   (agent/places-left-by-a-restart.yaml).
void exceptPortPlacesKept(TestSwitch& sw, const std::set<std::string>& leftByRestart, HardwareSnapshot& run,
                          const HardwareSnapshot& cold) {
  const Qel::Value tapConfig = sw.read("tapagg/cliconfig");
  const Qel::Value* mode = tapConfig.find("mode");
  const bool tapOff = !mode || mode->asUnsigned(std::numeric_limits<U32>::max()) == 0;
  const std::set<std::string> held = leftByRestart.empty() ? std::set<std::string>{} : portPlacesHeld(sw);
  std::map<U16, std::map<std::string, std::string_view>> macs;
  std::erase_if(run, [&](const auto& entry) {
    const auto& [place, text] = entry;
    unsigned fap = 0;
    if (cold.contains(place) || std::sscanf(place.c_str(), "chip %u ", &fap) != 1) {
      return false;
    }
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
    if (!chip) {
      return false;
    }
    auto [of, added] = macs.try_emplace(static_cast<U16>(fap));
    if (added) {
      of->second = macPlaces(static_cast<U16>(fap), chip->chipType());
    }
    const auto mac = of->second.find(place);
    std::optional<std::string> heldPlace = mac != of->second.end() ? std::optional(place) : std::nullopt;
    unsigned core = 0;
    unsigned index = 0;
    const std::string name = heldPlace || leftByRestart.empty() ? "" : chipEntryName(sw, place);
    if (const std::size_t at = name.find(fmt::format(" {} \"", ptcTable));
        at != std::string::npos &&
        std::sscanf(name.c_str() + at + ptcTable.size() + 2, "\"%u,0,%u\"", &core, &index) == 2) {
      heldPlace = fmt::format("PTC {} {} {}", fap, core, index);
    }
    if (heldPlace && leftByRestart.contains(*heldPlace) && !held.contains(*heldPlace)) {
      return true;
    }
    const auto bits = imageBits(text);
    return tapOff && mac != of->second.end() && bits &&
           *bits == std::ranges::find(macDefaults, mac->second, &MacDefault::table)->value;
  });
}

namespace {

/// The FAP, core and FAP port of `intf`, if it has a system port.
std::optional<std::tuple<U64, U64, U64>> fapPortAt(const Qel::Value& duveStatus, const std::string& systemPort) {
  const Qel::Value* portMap = duveStatus.find("portMap");
  const Qel::Value* at = portMap ? portMap->find(systemPort) : nullptr;
  if (!at) {
    return std::nullopt;
  }
  const auto number = [&](std::string_view name) {
    return at->find(name)->asUnsigned(std::numeric_limits<U32>::max());
  };
  return std::tuple{number("fapId"), number("core"), number("fapPortId")};
}

std::optional<std::tuple<U64, U64, U64>> fapPortOf(const Qel::Value& duveStatus, const std::string& intf) {
  const Qel::Value* systemPorts = duveStatus.find("systemPhyPortId");
  const Qel::Value* systemPort = systemPorts ? systemPorts->find(intf) : nullptr;
  return systemPort ? fapPortAt(duveStatus, systemPort->stringValue()) : std::nullopt;
}

/// A chip entry of a snapshot's place: its table, its key and its chip.
struct NamedEntry {
  std::string table;
  U64 instance = 0;
  U64 array = 0;
  U64 index = 0;
  U64 fap = 0;
  Hardware::ChipType chipType{};
  U64 variant = 0;
};

/// The tables that the entries kept on purpose, or excused, are of.
constexpr std::array keptTables{"IppePinfoLlr",
                                "Gen5EtppaOutPerPortTable",
                                "SnifActionTable",
                                "SnifSysHeaderInfoTable",
                                "IppdStatSampleCodeToCmd",
                                "IhbSnifActProfile",
                                "SnoopCodeToCmd",
                                "MirrQpToChannelMap",
                                "TxLlMirrorProfile",
                                "IhpLlMirrorProfile",
                                "IreCtxtMap",
                                "IreIntfConfig",
                                "EventorEvpckHeaderStack",
                                "EventorTxContextQueueMaxSize",
                                "EventorTransmitHeaderStack",
                                "EventorEvpckHeaderStackSize",
                                "EventorEvpckHeaderTimestampSel",
                                "EventorMainMemBankType",
                                "EventorPipeSelector",
                                "EventorRxEvpckHeaderStackSize",
                                "EventorRxMainBufferThreshold",
                                "EventorRxToTxMap",
                                "EventorRxiEnable",
                                "EventorSpaceRegions",
                                "EventorTransmitHeaderStackSize",
                                "EventorTxContextQueueTimeout",
                                "EventorTxContextQueueType",
                                "EventorTxEngDummyPattern"};

/// The entry of `keptTables` at a snapshot's chip place; null for a place of none of them.
std::optional<NamedEntry> namedEntry(TestSwitch& sw, const std::string& place) {
  unsigned fap = 0;
  Sim::ChipStore::Location at;
  if (std::sscanf(place.c_str(), "chip %u block %u access %u address %x", &fap, &at.dstBlk, &at.accType,
                  &at.schanAddr) != 4) {
    return std::nullopt;
  }
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  if (!chip) {
    return std::nullopt;
  }
  // Built once for each chip type: the places of the tables' entries.
  static std::map<Hardware::ChipType, std::map<Sim::ChipStore::Location, NamedEntry>> byChip;
  auto [known, added] = byChip.try_emplace(chip->chipType());
  if (added) {
    for (const char* name : keptTables) {
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(name);
      for (const AsicUtils::Position& position :
           table ? table->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
        if (const auto location = Sim::ChipStore::Location::of(*table, chip->chipType(), position)) {
          known->second.emplace(*location, NamedEntry{name, position.identifier, position.arrayIndex,
                                                      position.tableEntry, 0, chip->chipType(), position.variant});
        }
      }
    }
  }
  auto found = known->second.find(at);
  if (found == known->second.end()) {
    // A snapshot's place does not say whether it is a register's.
    at.isTable = false;
    found = known->second.find(at);
  }
  if (found == known->second.end()) {
    return std::nullopt;
  }
  NamedEntry entry = found->second;
  entry.fap = fap;
  return entry;
}

/// Whether a chip entry's text is exactly the image of `fields` (name and value in hexadecimal; all else 0), where the
/// chip has each field.
bool holdsExactly(const NamedEntry& entry, const std::string& text,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  if (!table || text.size() % 2 != 0) {
    return false;
  }
  Sim::ChipStore::Image expected = imageOfHex("");
  for (const auto& [name, value] : fields) {
    const auto field = table->field(entry.chipType, name);
    const auto raw = Raw1024::parse(value);
    if (field && raw) {
      field->encode(expected, *raw);
    }
  }
  return hexImage(expected) == text;
}

/// `text`, an entry's image in hexadecimal, with its field `name` set to `value`; nothing if the table has no such
/// field.
std::optional<std::string> withField(const NamedEntry& entry, const std::string& text, std::string_view name,
                                     std::string_view value) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  const auto field = table ? table->field(entry.chipType, name) : std::nullopt;
  const auto raw = Raw1024::parse(value);
  if (!field || !raw || text.size() % 2 != 0) {
    return std::nullopt;
  }
  Sim::ChipStore::Image image = imageOfHex(text);
  field->encode(image, *raw);
  return hexImage(image);
}

/// The field `name` of an entry whose text begins with its image in hexadecimal; none if the table has no such field.
std::optional<U64> fieldOf(const NamedEntry& entry, const std::string& text, std::string_view name) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  const auto field = table ? table->field(entry.chipType, name) : std::nullopt;
  const std::string image = text.substr(0, text.find(' '));
  if (!field || image.size() % 2 != 0) {
    return std::nullopt;
  }
  return field->decode(imageOfHex(image)).bits(0, field->width);
}

/// Where the IRE context rows of a FAP and core's recycle channels begin, as its chip holds it.
std::optional<U64> recycleBase(TestSwitch& sw, U64 fap, U64 core) {
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  const AsicUtils::AccessorClass* ire = AsicUtils::Catalogue::find("IreIntfConfig");
  const auto field = chip && ire ? ire->field(chip->chipType(), "interfaceEgqPri1BaseAddr") : std::nullopt;
  for (const AsicUtils::Position& position :
       field ? ire->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
    const auto location = Sim::ChipStore::Location::of(*ire, chip->chipType(), position);
    if (position.identifier == core && location) {
      return field->decode(chip->read(*location, ire->create(chip->chipType())->image().size())).bits(0, field->width);
    }
  }
  return std::nullopt;
}

/// The trap row of a port that nothing traps any more: trap code 9, strength 0, and the shares that hold it.
constexpr std::string_view plainTrapShare = "0x2400000000";
bool isPlainTrapRow(const NamedEntry& entry, const std::string& text) {
  return entry.table == "IppePinfoLlr" && entry.array == 0 &&
         holdsExactly(entry, text, {{"defaultCpuTrapCode", "0x9"}});
}

/// The FAP of the share entry `place`.
std::optional<Hardware::Duve::FapId> shareEntryFap(const std::string& place) {
  const std::size_t entry = place.find(" entry ");
  unsigned fap = 0;
  if (!place.starts_with("hardware/duve/shared-table/") || entry == std::string::npos ||
      std::sscanf(place.c_str() + entry, " entry %u,", &fap) != 1) {
    return std::nullopt;
  }
  return Hardware::Duve::FapId(static_cast<U16>(fap));
}

/// The share entry `place` of a PinfoLlr share: its table, and its FAP, FAP port and core.
std::optional<std::tuple<std::string, U64, U64, U64>> pinfoShareEntry(const std::string& place) {
  constexpr std::string_view prefix = "hardware/duve/shared-table/PinfoLlr/";
  std::array<char, 64> share{};
  U64 fap = 0;
  U64 port = 0;
  U64 array = 0;
  U64 core = 0;
  if (!place.starts_with(prefix) ||
      std::sscanf(place.c_str() + prefix.size(), "%63s entry %" SCNu64 ",%" SCNu64 ",%" SCNu64 ",%" SCNu64,
                  share.data(), &fap, &port, &array, &core) != 5 ||
      array != 0) {
    return std::nullopt;
  }
  return std::tuple{std::string(share.data()), fap, port, core};
}

/// The FAP types that are there now.
std::set<U64> fapTypesThere(TestSwitch& sw) {
  std::set<U64> types;
  for (U16 id = 0; id < 64; ++id) {
    if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id))) {
      types.insert(Hardware::Duve::chipTypeToFapType(chip->chipType()));
    }
  }
  return types;
}

/// The type of FAP `fap`, if it is there.
std::optional<U64> fapTypeOf(TestSwitch& sw, U64 fap) {
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  return chip ? std::optional<U64>(Hardware::Duve::chipTypeToFapType(chip->chipType())) : std::nullopt;
}

/// The family whose FAPs software and egress sFlow manage beside the FAP types `types`: Jericho3's if one is there,
/// else Jericho2's.
U64 sflowFamily(const std::set<U64>& types) {
  return types.contains(Hardware::Duve::fapTypeJericho3) ? Hardware::Duve::fapTypeJericho3
                                                         : Hardware::Duve::fapTypeJericho2;
}

/// The requests of a client of the recirculation service, by name.
std::vector<Qel::Value::Member> recircRequestsOf(const Qel::Value& requests, std::string_view client) {
  const Qel::Value* clients = requests.find("client");
  const Qel::Value* dir = clients ? clients->find(client) : nullptr;
  const Qel::Value* byName = dir ? dir->find("request") : nullptr;
  return byName && byName->isMap() ? byName->asMap() : std::vector<Qel::Value::Member>{};
}

/// The FAP of egress sFlow's recirculation request `name`, "EgressSflow<FAP>/<core>".
std::optional<U64> egressSflowRequestFap(const std::string& name) {
  unsigned fap = 0;
  unsigned core = 0;
  return std::sscanf(name.c_str(), "EgressSflow%u/%u", &fap, &core) == 2 ? std::optional<U64>(fap) : std::nullopt;
}

/// The FAP of filtered sampling's in-LIF request `key`, "<interface>,<TCAM>,<feature>"; none for another feature's.
std::optional<U64> filteredSamplingRequestFap(const std::string& key) {
  constexpr unsigned filteredSampling = 34;
  constexpr unsigned tcamsPerFap = 6;
  const std::size_t last = key.rfind(',');
  const std::size_t middle = last == std::string::npos || last == 0 ? std::string::npos : key.rfind(',', last - 1);
  unsigned tcam = 0;
  unsigned feature = 0;
  if (middle == std::string::npos || std::sscanf(key.c_str() + middle, ",%u,%u", &tcam, &feature) != 2 ||
      feature != filteredSampling) {
    return std::nullopt;
  }
  return tcam / tcamsPerFap;
}

/// The members of a map that a read holds at `name`; none if it holds no map there.
std::vector<Qel::Value::Member> membersAt(const Qel::Value& value, std::string_view name) {
  const Qel::Value* member = value.find(name);
  return member && member->isMap() ? member->asMap() : std::vector<Qel::Value::Member>{};
}

/// Notes what the agent asked while it managed the FAPs that an ask serves, and forgets what a start no longer keeps;
/// `unseen` says that no agent saw what the step changed of the FAPs (it waited on the standby role, or a restart began
/// the step).
/// While it manages them, the cold start of the same state judges what it asks; once it does not, a start keeps what
/// was asked as it was asked, and nothing asks again:
/// - A mirror session's recirculation request, asked while a Jericho2 FAP and no Jericho FAP is there, stays while the
///   session has several targets and goes once it has one (docs/scenarios.md).
/// - Egress sFlow's request for a core of a FAP that sFlow no longer manages, a Jericho2 FAP beside a Jericho3 FAP
///   say, stays until no port of that FAP and core is sampled, and filtered sampling's in-LIF request on such a FAP's
///   TCAM until no port carries it: what goes is not asked again while the FAP is not managed, nor while it is away.
///   A FAP that goes, or comes again as another chip, while the agent runs takes the agent's requests for it along;
///   while the agent waits on the standby role, or in a restart's patch, nothing sees it, and the start that follows
///   finds the requests for the FAP that now holds the id, of the family that sFlow managed or of another
///   (sflow/kept-request-of-a-fap-changed-on-standby.yaml, kept-request-of-a-fap-changed-in-a-restart.yaml). The
///   operations that a step's change of families takes down ran in that step until then, and asked as the family they
///   managed called for: a request on a FAP of that family, of its type since the last note, stands as the step left
///   it, though it came under another name (a port that a port list in the same step gave another TCAM or core, say),
///   when those operations `ranOn` into the step (sflow/kept-request-asked-as-families-change.yaml).
/// - A collector port keeps the UDP session that it was given while it stays mapped; a port that comes again gets one
///   afresh. A step in which the agent runs throughout may give a port another session without its leaving the
///   mapping between two notes: the VRF whose collectors it serves hands them over again (a new agent or source
///   address), which drops the port's last reference and takes the lowest free session again
///   (sflow-accel/handed-over-collector-session.yaml). A session that such a step changed stands as it gave it; in a
///   step in which the agent or its operations `started`, and in any later step, what was noted stands, as a start
///   must keep it.
void noteAsked(TestSwitch& sw, RunHistory& history, bool started, bool ranOn, bool unseen) {
  const std::set<U64> types = fapTypesThere(sw);
  const Qel::Value requests = sw.read("hardware/duve/system/recirc/duveMivoRequest");
  if (types.contains(Hardware::Duve::fapTypeJericho2) && !types.contains(Hardware::Duve::fapTypeJericho)) {
    history.mirroringRecircAsked.clear();
    for (const auto& [name, request] : recircRequestsOf(requests, "mirroring")) {
      history.mirroringRecircAsked.emplace(name, request);
    }
  } else {
    const Qel::Value config = sw.read("mirroring/config");
    const Qel::Value* sessions = config.find("session");
    std::erase_if(history.mirroringRecircAsked, [&](const auto& asked) {
      const Qel::Value* session = sessions ? sessions->find(asked.first) : nullptr;
      const Qel::Value* targets = session ? session->find("targetIntf") : nullptr;
      return !targets || (targets->isList() ? targets->items.size() : targets->members.size()) < 2;
    });
  }
  const U64 managed = sflowFamily(types);
  const auto note = [&](std::map<std::string, AskedOfFap>& asked, const std::vector<Qel::Value::Member>& held,
                        const auto& fapOf) {
    std::map<std::string, AskedOfFap> stands;
    for (const auto& [name, request] : held) {
      const auto fap = fapOf(name);
      const std::optional<U64> there = fap ? fapTypeOf(sw, *fap) : std::nullopt;
      if (!there) {
        continue;
      }
      const U64 type = *there;
      const auto earlier = asked.find(name);
      const auto typeAtNote = history.fapTypesAtNote.find(*fap);
      const bool askedBeforeTheChange = ranOn && type == history.managedAtNote &&
                                        typeAtNote != history.fapTypesAtNote.end() && typeAtNote->second == type;
      if (type == managed) {
        stands.emplace(name, AskedOfFap{request, type});
      } else if (earlier != asked.end() && (earlier->second.fapType == type || unseen)) {
        stands.emplace(name, AskedOfFap{earlier->second.request, type});
      } else if (askedBeforeTheChange) {
        stands.emplace(name, AskedOfFap{request, type});
      }
    }
    asked = std::move(stands);
  };
  note(history.egressSflowRecircAsked, recircRequestsOf(requests, "egressSflow"), egressSflowRequestFap);
  note(history.inLifAsked, membersAt(sw.read(inLifRequestPath), "request"), filteredSamplingRequestFap);
  history.managedAtNote = managed;
  history.fapTypesAtNote.clear();
  for (U16 id = 0; id < 64; ++id) {
    if (const std::optional<U64> type = fapTypeOf(sw, id)) {
      history.fapTypesAtNote.emplace(id, *type);
    }
  }
  const std::vector<Qel::Value::Member> mapped = membersAt(sw.read(sflowPPMappingPath), "ahsUdpSessionsMapping");
  std::erase_if(history.udpSessions, [&](const auto& session) {
    return std::ranges::find(mapped, session.first, &Qel::Value::Member::first) == mapped.end();
  });
  std::map<std::string, Qel::Value> atNote;
  for (const auto& [port, session] : mapped) {
    const auto earlier = history.udpSessionsAtNote.find(port);
    if (!started && earlier != history.udpSessionsAtNote.end() && earlier->second != session) {
      history.udpSessions.insert_or_assign(port, session);
    } else {
      history.udpSessions.emplace(port, session);
    }
    atNote.emplace(port, session);
  }
  history.udpSessionsAtNote = std::move(atNote);
}

/// The recycle channels to which a FAP's chip leads the queue pairs of a core.
std::set<U64> ledChannels(TestSwitch& sw, const Qel::Value& duveStatus, U64 fap, U64 core) {
  const Qel::Value* names = duveStatus.find("fapName");
  const Qel::Value* name = names ? names->find(std::to_string(fap)) : nullptr;
  std::set<U64> channels;
  for (const auto& [key, entry] : name ? sw.read(fmt::format("sim/chip/{}/MirrQpToChannelMap", name->asText())).members
                                       : std::vector<Qel::Value::Member>{}) {
    unsigned at = 0;
    const Qel::Value* channel = entry.find("channel");
    if (std::sscanf(key.c_str(), "%u,", &at) == 1 && at == core && channel) {
      channels.insert(channel->asUnsigned(std::numeric_limits<U32>::max()));
    }
  }
  return channels;
}

constexpr const char* ireCtxtShare = "hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc";

/// The IRE context row ("fap core index") of the share entry `place`.
std::optional<std::tuple<U64, U64, U64>> ireCtxtShareRow(const std::string& place) {
  unsigned fap = 0;
  unsigned index = 0;
  unsigned core = 0;
  if (std::sscanf(place.c_str(), "hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc entry %u,%u,0,%u", &fap,
                  &index, &core) != 3) {
    return std::nullopt;
  }
  return std::tuple<U64, U64, U64>{fap, core, index};
}

/// Whether an IRE context row ("fap core index") stands at a channel to which no queue pair of its FAP and core is led,
/// past where its FAP and core's rows begin: no copy reaches it.
bool unledRow(TestSwitch& sw, const Qel::Value& duveStatus, const std::tuple<U64, U64, U64>& row) {
  const auto& [fap, core, index] = row;
  const auto base = recycleBase(sw, fap, core);
  return base && index >= *base && !ledChannels(sw, duveStatus, fap, core).contains(index - *base);
}

/// Notes the rows of the agent's IRE context share that came since the last note, unled, beside each queue pair that
/// a port holds and that its chip leads to no channel; a queue pair led again keeps none.
void noteRowsOfUnledQueuePairs(TestSwitch& sw, RunHistory& history) {
  const Qel::Value share = sw.read(ireCtxtShare);
  const Qel::Value* entries = share.find("entry");
  std::set<std::tuple<U64, U64, U64>> rows;
  for (const auto& [key, image] : entries && entries->isMap() ? entries->asMap() : std::vector<Qel::Value::Member>{}) {
    unsigned fap = 0;
    unsigned index = 0;
    unsigned core = 0;
    if (std::sscanf(key.c_str(), "%u,%u,0,%u", &fap, &index, &core) == 3) {
      rows.emplace(fap, core, index);
    }
  }
  std::vector<std::tuple<U64, U64, U64>> came;
  std::ranges::set_difference(rows, history.ireCtxtRowsAtNote, std::back_inserter(came));
  history.ireCtxtRowsAtNote = std::move(rows);
  if (came.empty() && history.rowsOfUnledQueuePairs.empty()) {
    return;
  }
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  for (const std::string& place : portPlacesHeld(sw)) {
    unsigned fap = 0;
    unsigned core = 0;
    if (std::sscanf(place.c_str(), "qpair %u %u", &fap, &core) != 2) {
      continue;
    }
    if (recycleChannelOf(sw, place)) {
      history.rowsOfUnledQueuePairs.erase(place);
      continue;
    }
    for (const auto& row : came) {
      if (std::get<0>(row) == fap && std::get<1>(row) == core && unledRow(sw, duveStatus, row)) {
        history.rowsOfUnledQueuePairs[place].insert(row);
      }
    }
  }
}

}  // namespace

/// What decides the agent's choice of operations: the FAP types there, and whether a FAP of revision major 11 is (the
/// first such Jericho3 FAP puts accelerated sFlow in its FPP mode, and the last takes it out). A change of either
/// takes the agent's operations down and starts them again.
std::pair<std::set<U64>, bool> familiesThere(TestSwitch& sw, std::optional<U16> without) {
  constexpr Hardware::Duve::FapRevMajor fppRevMajor = 11;
  std::pair<std::set<U64>, bool> families;
  for (U16 id = 0; id < 64; ++id) {
    if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id)); chip && id != without) {
      families.first.insert(Hardware::Duve::chipTypeToFapType(chip->chipType()));
      families.second |= Hardware::Duve::FapRevision(chip->chipType()).revMajor() == fppRevMajor;
    }
  }
  return families;
}

/// Notes after a step what it did that `RunHistory` keeps.
void noteHistory(TestSwitch& sw, bool standby, bool started, bool ranOn, RunHistory& history) {
  const Qel::Value grants = sw.read("hardware/duve/system/recirc/duveMivoGrant");
  const Qel::Value* clients = grants.find("client");
  const Qel::Value* mirroring = clients ? clients->find("mirroring") : nullptr;
  const Qel::Value* granted = mirroring ? mirroring->find("grant") : nullptr;
  for (const auto& [session, grant] :
       granted && granted->isMap() ? granted->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* ports = grant.find("recircPort");
    for (const auto& [port, there] : ports && ports->isMap() ? ports->asMap() : std::vector<Qel::Value::Member>{}) {
      U64 fap = 0;
      U64 fapPort = 0;
      U64 core = 0;
      if (std::sscanf(port.c_str(), "%" SCNu64 ",%" SCNu64 ",%" SCNu64, &fap, &fapPort, &core) == 3) {
        history.mirroringRecyclePorts.insert({fap, core, fapPort});
      }
    }
  }
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* resources = accel ? accel->find("sflowAccelResMgrConfig") : nullptr;
  const Qel::Value* trapIntf = resources ? resources->find("trapIntf") : nullptr;
  if (accel) {
    // A FAP's Eventor port is the one port that becomes a trap interface, and it may be one only within a step: a
    // FAP that a step makes ready and takes down again leaves its plain trap row behind.
    // A port that leaves `trapIntf` in the step that moves it gets its plain row where it stands after the move.
    const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
    const Qel::Value* systemPorts = duveStatus.find("systemPhyPortId");
    std::set<std::string> ports;
    for (const Qel::Value& intf : trapIntf && trapIntf->isList() ? trapIntf->items : std::vector<Qel::Value>{}) {
      if (const Qel::Value* port = systemPorts ? systemPorts->find(intf.asText()) : nullptr) {
        ports.insert(port->stringValue());
      }
    }
    const Qel::Value* eventorPorts = duveStatus.find("eventorPort");
    for (const auto& [fap, port] :
         eventorPorts && eventorPorts->isMap() ? eventorPorts->asMap() : std::vector<Qel::Value::Member>{}) {
      ports.insert(port.stringValue());
    }
    history.trapSystemPortsAtNote.merge(std::set<std::string>(ports));
    for (const std::string& port : history.trapSystemPortsAtNote) {
      if (const auto at = fapPortAt(duveStatus, port)) {
        history.trapPorts.insert(*at);
      }
    }
    history.trapSystemPortsAtNote = std::move(ports);
  }
  for (U16 id = 0; id < 64; ++id) {
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id));
    history.jericho2Seen = history.jericho2Seen || (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) ==
                                                                Hardware::Duve::fapTypeJericho2);
  }
  // The list that the accelerator's last stop left, as the step that saw it stop left it.
  const Qel::Value accelStatus = sw.read("hardware/sflowAccel/status/duve");
  const Qel::Value* running = accelStatus.find("running");
  const Qel::Value* listed = accelStatus.find("inactiveFeature");
  const bool runs = running && running->asBool();
  if (runs) {
    history.inactiveFeaturesAtStop.reset();
  } else if (history.acceleratorRan) {
    history.inactiveFeaturesAtStop = listed ? listed->stringValue() : std::string();
  }
  history.acceleratorRan = runs;
  // An agent that waits on the standby role asks nothing and gives nothing up: what it finds once the active role
  // comes is what the earlier agent left, and the start then keeps or gives up by what stands at that moment, not by
  // what passed meanwhile (a session's targets that went down to one and up again, say).
  // So does one that a restart began: no agent saw what its patch changed.
  if (!standby) {
    noteAsked(sw, history, started || history.waitedOnStandby, ranOn && !history.waitedOnStandby,
              history.waitedOnStandby || (started && !ranOn));
  }
  history.waitedOnStandby = standby;
  noteRowsOfUnledQueuePairs(sw, history);
}

/// The TX profiles at places that no port holds since a restart's patch changed the port lists (`leftByRestart`): a
/// snapshot names each profile by the session that it leads to, and each start numbers the TX profiles anew, so the
/// same bits there lead to another session after a restart. Such a place sends nothing, no start writes there, and a
/// port that comes to it gets what a start writes for it (mirroring/tx-profile-left-before-a-restart.yaml). Each is
/// kept here as its chip holds it, by its place in `snapshot`.
std::map<std::string, Sim::ChipStore::Image> txProfilesLeft(TestSwitch& sw, const std::set<std::string>& leftByRestart,
                                                            const HardwareSnapshot& snapshot) {
  std::map<std::string, Sim::ChipStore::Image> left;
  if (leftByRestart.empty()) {
    return left;
  }
  const std::set<std::string> held = portPlacesHeld(sw);
  for (const auto& [place, text] : snapshot) {
    const auto entry = namedEntry(sw, place);
    if (!entry || entry->table != "TxLlMirrorProfile") {
      continue;
    }
    const std::string port = fmt::format("port {} {} {}", entry->fap, entry->instance, entry->index);
    if (!leftByRestart.contains(port) || held.contains(port)) {
      continue;
    }
    Sim::ChipStore::Location at;
    std::sscanf(place.c_str(), "chip %*u block %u access %u address %x", &at.dstBlk, &at.accType, &at.schanAddr);
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(entry->fap)));
    for (const auto& [location, image] : chip->entries(at, 1)) {
      left.emplace(place, image);
    }
  }
  return left;
}

/// Where the restart left such a TX profile's bits as they were, `after` holds there what `before` holds: the restart
/// wrote nothing at the place. One that it changed is compared as it stands.
void exceptTxProfilesLeft(TestSwitch& sw, const std::set<std::string>& leftByRestart,
                          const std::map<std::string, Sim::ChipStore::Image>& leftBefore,
                          const HardwareSnapshot& before, HardwareSnapshot& after) {
  const std::map<std::string, Sim::ChipStore::Image> leftAfter = txProfilesLeft(sw, leftByRestart, after);
  for (const auto& [place, image] : leftBefore) {
    const auto now = leftAfter.find(place);
    const auto was = before.find(place);
    if (now != leftAfter.end() && now->second == image && was != before.end()) {
      after[place] = was->second;
    }
  }
}

void exceptSpoiltPlacesOfNoPort(TestSwitch& sw, const std::vector<SpoiltPlace>& spoilt, HardwareSnapshot& one,
                                HardwareSnapshot& other) {
  if (spoilt.empty()) {
    return;
  }
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* fapIds = duveStatus.find("fapId");
  const Qel::Value* ports = duveStatus.find("portMapToIntfId");
  // The entries that still hold what the spoil left at a place that no port holds, by FAP id, table, core and entry;
  // and their places by the FAP's name, core and FAP port.
  std::set<std::tuple<U64, std::string, U64, U64>> entries;
  std::set<std::tuple<std::string, U64, U64>> places;
  std::map<std::string, Qel::Value> tables;
  for (const SpoiltPlace& place : spoilt) {
    const Qel::Value* id = fapIds ? fapIds->find(place.fap) : nullptr;
    if (!id || !sw.peer<Sim::Chips>().find(place.fap) ||
        (ports && ports->find(fmt::format("{},{},{}", id->stringValue(), place.fapPort, place.core)))) {
      continue;
    }
    const std::string path = fmt::format("sim/chip/{}/{}", place.fap, place.table);
    auto [table, added] = tables.try_emplace(path);
    if (added) {
      table->second = sw.read(path);
    }
    const Qel::Value* entry = table->second.find(place.key);
    const Qel::Value* value = entry ? entry->find(place.field) : nullptr;
    if (value && value->asUnsigned(std::numeric_limits<U64>::max()) == place.value) {
      entries.emplace(id->asUnsigned(std::numeric_limits<U16>::max()), place.table, place.core,
                      std::stoull(place.key.substr(place.key.rfind(',') + 1)));
      places.emplace(place.fap, place.core, place.fapPort);
    }
  }
  leaveOutDiffering(one, other, [&](const std::string& place) {
    if (const auto row = answeredTxProfiles(place)) {
      return places.contains({row->fap, row->core, row->fapPort});
    }
    const auto entry = namedEntry(sw, place);
    return entry && entries.contains({entry->fap, entry->table, entry->instance, entry->index});
  });
}

namespace {

/// The destination of a sniff command that sends nowhere.
constexpr U64 noDestination = 0x1fffff;
/// The outlif that a sniff's system header names stands apart from the rest of its entry.
constexpr std::string_view outlifLeaf = " > outlif";

}  // namespace

/// Leaves out of the run what it holds on purpose where the cold start holds nothing, each narrowly:
/// - A share's entry of a FAP that is not there, while its writer runs: the platform keeps it for a chip of its type
///   that comes back, and the writer writes it again for the chip that comes (docs/architecture.md); a FAP that comes
///   to the id holds what a start writes for it (agent/shares-of-a-fap-gone-while-down.yaml).
/// - At each FAP port 201 and up ever granted to mirroring as a recycle port, the port's plain trap row (trap code 9,
///   strength 0) and its share in `DuveMivoActionTrap`: releasing the recycle port writes the port's plain values back
///   (overwritten, not removed), and the shares outlive the agent. The next session of several targets is granted the
///   port and writes there what a start writes (mirroring/released-recycle-port-taken-again.yaml).
/// - The same trap row and share at a former trap interface of the accelerator, or at an Eventor port of a FAP while
///   the accelerator's machines run (the one port that becomes a trap interface, maybe within a step): taking a port
///   out of `trapIntf` writes trap code 9 with strength 0 where the port stands then, at the place that a port list of
///   the same step moved it to too, and nothing removes it. Where a later user of such a port writes its own fields
///   there, as egress sFlow does on a recirculation port, the trap code 9 stays under them.
///   The port made a trap interface again holds what a start writes (sflow-accel/profile-left-then-taken-again.yaml).
/// - Once the last Jericho2 FAP has gone, on the Jericho3 FAPs that stay (where postcard serves no FAP), postcard's
///   snoop path (sniff profile 15 and snoop code 177) as postcard last wrote it: a start makes no postcard client, and
///   what a start leaves alone stays as run time left it. A Jericho2 FAP that comes again brings postcard back, and
///   the switch holds what a start writes (postcard/jericho2-gone-and-back.yaml).
/// - The null command of an accelerated sniff profile 2 to 18, written when the profile goes (its Eventor port or
///   status goes, the accelerator stops, the last collector goes, a LAG's profile goes): behind probability 0, which a
///   start gives every such profile, it is inert. Written beside a first-generation Jericho FAP, its system header
///   holds that FAP's fields, and it stays so when the Jericho FAP leaves. The profile taken again holds what a start
///   writes (sflow-accel/profile-left-then-taken-again.yaml). So is the whole command that an earlier agent, or the
///   agent's operations before they started again, wrote for such a profile: a start programs the profile again only
///   once the FAP's Eventor is, and an accelerator that stops before then, or a restart that drops the null command
///   from held rings, leaves it. Its entries may hold anything while the profile samples nothing on their FAP and core
///   (its probability 0, which the run must hold); once the accelerator runs again, the profile holds what a start
///   writes (sflow-accel/profile-left-by-an-earlier-agent.yaml).
/// - After a restart whose patch changed the port lists (`leftByRestart`), a queue pair's channel and a port's RX or TX
///   mirror profile at a queue pair or FAP port that no port holds, and the IRE context row (with its share entry) of
///   such a queue pair's recycle channel: the new agent does not know the old FAP ports, and no start writes where no
///   port is. Run time clears such places itself. A chip replaced in place, or removed and come again, while the
///   agent's operations did not run or before what clears the place ran, holds no channel there, and the row is that
///   of the channel that the queue pair had on the chip before, to which no queue pair of the new chip is led: the
///   platform writes the share's rows to a chip of their type that comes back. A queue pair whose channel never
///   reached its chip (the coprocessor held or away from the time that its port came until the agent that led it
///   ended) holds none either, and its row stands where the agent wrote it at once, at a channel to which no queue
///   pair of its core is led. A port that left a core while its FAP's base address was unread until the agent ended
///   shifted the channels of the core's other ports down, and the row of one that stood above stays at a channel to
///   which no queue pair of the core is led now. So does the row of a port whose FAP and core such a restart's
///   patch listed otherwise, once the new agent has led the core's queue pairs and none is led to its channel. A port
///   that comes to the place holds what a start writes (sflow/egress-place-left-on-a-chip-replaced-on-standby.yaml,
///   egress-place-left-before-its-channel-was-led.yaml, egress-row-left-above-the-channels-of-its-core.yaml). The
///   answer of `mirroring egress table`, which reads the chip back, shows such a TX profile at its FAP port, where a
///   start shows the chip's 0 (agent/places-left-by-a-restart.yaml).
void exceptLeftOnPurpose(TestSwitch& sw, const RunHistory& history, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const std::set<U64> types = fapTypesThere(sw);
  const bool jericho2Gone = history.jericho2Seen && !types.contains(Hardware::Duve::fapTypeJericho2);
  const std::set<std::string> held = history.leftByRestart.empty() ? std::set<std::string>{} : portPlacesHeld(sw);
  const auto leftByRestart = [&](const std::string& place) {
    return history.leftByRestart.contains(place) && !held.contains(place);
  };
  // The IRE context rows of the recycle channels of queue pairs that no port holds since a restart's patch: each
  // FAP and core's rows stand at its base address plus the channel.
  std::set<std::tuple<U64, U64, U64>> recycleRowsLeft;
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  // A row that stood on a FAP and core whose ports a restart's patch changed belonged to a port that the new agent
  // never saw there: once no queue pair of the core is led to its channel, no copy reaches it.
  for (const auto& row : history.rowsOfRelistedCores) {
    if (unledRow(sw, duveStatus, row)) {
      recycleRowsLeft.insert(row);
    }
  }
  if (!history.leftByRestart.empty()) {
    std::map<std::pair<U64, U64>, std::set<U64>> channels;
    for (const auto& [place, text] : run) {
      const auto entry = namedEntry(sw, place);
      if (entry && entry->table == "MirrQpToChannelMap" &&
          leftByRestart(fmt::format("qpair {} {} {}", entry->fap, entry->instance, entry->index))) {
        if (const auto channel = fieldOf(*entry, text, "channel")) {
          channels[{entry->fap, entry->instance}].insert(*channel);
        }
      }
    }
    for (const auto& [at, left] : channels) {
      const auto base = recycleBase(sw, at.first, at.second);
      for (const U64 channel : base ? left : std::set<U64>{}) {
        recycleRowsLeft.emplace(at.first, at.second, *base + channel);
      }
    }
    // A port that left a core while what moves the rows of the core's other ports could not run, its FAP's base
    // address unread until the agent ended, shifted their channels down: the row of a port that stood above stays at a
    // channel to which no queue pair of the core is led now, and no copy reaches it.
    std::set<std::pair<U64, U64>> coresLeft;
    for (const std::string& place : history.leftByRestart) {
      unsigned fap = 0;
      unsigned core = 0;
      if (leftByRestart(place) && std::sscanf(place.c_str(), "qpair %u %u", &fap, &core) == 2) {
        coresLeft.emplace(fap, core);
      }
    }
    for (const auto& [place, text] : run) {
      const auto row = ireCtxtShareRow(place);
      if (row && coresLeft.contains({std::get<0>(*row), std::get<1>(*row)}) && unledRow(sw, duveStatus, *row)) {
        recycleRowsLeft.insert(*row);
      }
    }
    // A chip that replaced the FAP in place since, or came under its id after it was removed, holds no channel there,
    // but the row of the channel that the queue pair had before came back with the agent's share; while no queue pair
    // of the new chip is led to that channel, no copy reaches it.
    for (const auto& [place, channel] : history.channelsOfReplacedChips) {
      unsigned fap = 0;
      unsigned core = 0;
      if (!leftByRestart(place) || recycleChannelOf(sw, place) ||
          std::sscanf(place.c_str(), "qpair %u %u", &fap, &core) != 2) {
        continue;
      }
      const auto base = recycleBase(sw, fap, core);
      if (base && unledRow(sw, duveStatus, {fap, core, *base + channel})) {
        recycleRowsLeft.emplace(fap, core, *base + channel);
      }
    }
    // A queue pair whose channel never reached its chip, the coprocessor held or away from the time that its port
    // came until the agent that led it ended, leaves its row where the agent wrote it, unled still.
    for (const auto& [place, rows] : history.rowsOfUnledQueuePairs) {
      if (!leftByRestart(place) || recycleChannelOf(sw, place)) {
        continue;
      }
      for (const auto& row : rows) {
        if (unledRow(sw, duveStatus, row)) {
          recycleRowsLeft.insert(row);
        }
      }
    }
  }
  constexpr U64 firstRecyclePort = 201;
  const auto accelProfile = [](U64 profile) { return profile >= firstAccelProfile && profile <= lastAccelProfile; };
  const auto plainTrapPort = [&](const std::tuple<U64, U64, U64>& at) {
    return (std::get<2>(at) >= firstRecyclePort && history.mirroringRecyclePorts.contains(at)) ||
           history.trapPorts.contains(at);
  };
  // A port whose plain trap code was written back keeps it under what a later user of the port writes there.
  for (auto& [place, text] : run) {
    const auto there = cold.find(place);
    const auto entry = there != cold.end() && there->second != text ? namedEntry(sw, place) : std::nullopt;
    if (entry && entry->table == "IppePinfoLlr" && entry->array == 0 &&
        plainTrapPort({entry->fap, entry->instance, entry->index}) &&
        withField(*entry, text, "defaultCpuTrapCode", "0x0") == there->second &&
        withField(*entry, text, "defaultCpuTrapCode", "0x9") == text) {
      text = there->second;
    }
  }
  // The accelerated profiles that sample, by FAP, core and profile: their sampling probability, whose table's variant
  // is the sniff type, is not 0.
  std::set<std::tuple<U64, U64, U64>> sampling;
  for (const auto& [place, text] : run) {
    const auto entry = namedEntry(sw, place);
    if (entry && entry->table == "IhbSnifActProfile" && entry->variant == snifTypeSample &&
        fieldOf(*entry, text, "samplingProbability").value_or(0) != 0) {
      sampling.emplace(entry->fap, entry->instance, entry->index);
    }
  }
  // The answer of `mirroring egress table` reads the TX profiles back from the chip: at a place left by a restart, it
  // shows what the agent before wrote there, where a start leaves the chip's 0.
  const Qel::Value* fapIds = duveStatus.find("fapId");
  std::set<std::string> rowsLeft;
  for (const auto& [place, text] : history.leftByRestart.empty() ? HardwareSnapshot{} : run) {
    const auto row = answeredTxProfiles(place);
    const Qel::Value* fap = row && fapIds ? fapIds->find(row->fap) : nullptr;
    const auto there = row ? cold.find(row->row) : cold.end();
    if (fap && leftByRestart(fmt::format("port {} {} {}", fap->stringValue(), row->core, row->fapPort)) &&
        there != cold.end() && there->second == "0") {
      rowsLeft.insert(row->row);
    }
  }
  for (HardwareSnapshot* side : {&run, &cold}) {
    std::erase_if(*side, [&](const auto& entry) {
      const auto row = rowsLeft.empty() ? std::nullopt : answeredTxProfiles(entry.first);
      return row && rowsLeft.contains(row->row);
    });
  }
  std::erase_if(run, [&](const auto& item) {
    const auto& [place, text] = item;
    if (cold.contains(place)) {
      return false;
    }
    if (place.ends_with(outlifLeaf)) {
      const auto entry = namedEntry(sw, place.substr(0, place.size() - outlifLeaf.size()));
      return entry && entry->table == "SnifSysHeaderInfoTable" && entry->index / profilesPerSnifType == 1 &&
             accelProfile(entry->index % profilesPerSnifType) &&
             !sampling.contains({entry->fap, entry->instance, entry->index % profilesPerSnifType});
    }
    if (const auto fap = shareEntryFap(place); fap && !sw.peer<Sim::Chips>().chip(*fap)) {
      return true;
    }
    if (const auto share = pinfoShareEntry(place)) {
      const auto& [table, fap, port, core] = *share;
      return table == "DuveMivoActionTrap" && text == plainTrapShare && plainTrapPort({fap, core, port});
    }
    if (const auto row = ireCtxtShareRow(place)) {
      return recycleRowsLeft.contains(*row);
    }
    const auto entry = namedEntry(sw, place);
    if (!entry) {
      return false;
    }
    const std::tuple<U64, U64, U64> port{entry->fap, entry->instance, entry->index};
    if (isPlainTrapRow(*entry, text) && plainTrapPort(port)) {
      return true;
    }
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(entry->fap)));
    if (jericho2Gone && chip &&
        Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho3 &&
        isPostcardSnoopPath(sw, place)) {
      return true;
    }
    if (entry->table == "SnifActionTable" && entry->array == snifTypeSample && accelProfile(entry->index)) {
      return holdsExactly(*entry, text, {{"destination", "0x1fffff"}, {"destinationOw", "0x1"}}) ||
             holdsExactly(*entry, text, {{"destination", "0x1fffff"}}) ||
             !sampling.contains({entry->fap, entry->instance, entry->index});
    }
    const U64 profile = entry->index % profilesPerSnifType;
    if (entry->table == "SnifSysHeaderInfoTable" && entry->index / profilesPerSnifType == 1 && accelProfile(profile)) {
      if (!sampling.contains({entry->fap, entry->instance, profile})) {
        return true;
      }
      // Beside a first-generation Jericho FAP the command carries that FAP's system header fields.
      return holdsExactly(*entry, text,
                          {{"newSystemHeader", "0x180000000000000000000000000000"},
                           {"ftmhBaseSelect", "0x1800000000"},
                           {"tmActionTypeEn", "0x3"},
                           {"keepIncomingSystemHeadrs", "0x1"}}) ||
             holdsExactly(*entry, text,
                          {{"newSystemHeader", "0x1800000000000000000000000000"},
                           {"ftmhBaseSelect", "0x18000000"},
                           {"mcidOrMcrepidxOrOutlifEn", "0x18000"},
                           {"jTmActionTypeEn", "0x3"},
                           {"keepIncomingSystemHeadrs", "0x1"}});
    }
    if (entry->table == "IppdStatSampleCodeToCmd" && entry->array == 0 && accelProfile(entry->index)) {
      return holdsExactly(*entry, text, {{"statSamplingCommand", fmt::format("{:#x}", entry->index)}});
    }
    const auto at = [&](std::string_view kind, U64 index) {
      return fmt::format("{} {} {} {}", kind, entry->fap, entry->instance, index);
    };
    if (entry->table == "MirrQpToChannelMap") {
      return leftByRestart(at("qpair", entry->index));
    }
    if (entry->table == "TxLlMirrorProfile") {
      return leftByRestart(at("port", entry->index));
    }
    if (entry->table == "IreCtxtMap") {
      return recycleRowsLeft.contains({entry->fap, entry->instance, entry->index});
    }
    if (entry->table == "IhpLlMirrorProfile") {
      const std::optional<U64> port = rxProfilePort(entry->chipType, entry->index);
      return port && leftByRestart(at("port", *port));
    }
    return false;
  });
}

namespace {

/// A place of a TCAM entry's leaf in the whole switch's snapshot: the entry's FAP, database, core, bank and offset, and
/// the leaf's path within the entry (" > qualifier > 422").
struct TcamLeaf {
  std::string fap;
  unsigned database = 0;
  unsigned core = 0;
  unsigned bank = 0;
  unsigned offset = 0;
  std::string leaf;
};

std::optional<TcamLeaf> tcamLeaf(const std::string& place) {
  std::array<char, 32> fap{};
  TcamLeaf at;
  int end = 0;
  if (std::sscanf(place.c_str(), "tcam %31s database %u core %u bank %u offset %u%n", fap.data(), &at.database,
                  &at.core, &at.bank, &at.offset, &end) != 5) {
    return std::nullopt;
  }
  at.fap = fap.data();
  at.leaf = place.substr(static_cast<std::size_t>(end));
  return at;
}

/// The qualifier that holds a postcard policy's label: its rules match the interfaces that the label is bound to, and
/// the database's default entry matches label 0.
constexpr std::string_view labelQualifier = " > qualifier > 422";

/// The label services' configurations of postcard's clients, each family's, and their answers, each by interface.
constexpr std::array postcardLabelConfigs{"hardware/duve/ipkgvLabel/config/mivoPostcard > ipkgvConfig > ",
                                          "hardware/duve/ipkgvLabel/config/mivoIp6Postcard > ipkgvConfig > "};
constexpr std::array postcardLabelPlaces{"hardware/duve/ipkgvLabel/config/mivoPostcard > ipkgvConfig > ",
                                         "hardware/duve/ipkgvLabel/config/mivoIp6Postcard > ipkgvConfig > ",
                                         "hardware/duve/ipkgvLabel/status/mivoPostcard > ipkgvStatus > ",
                                         "hardware/duve/ipkgvLabel/status/mivoIp6Postcard > ipkgvStatus > "};

/// The interface of a label service's place of postcard's, and whether the place holds its label; none for another
/// place.
std::optional<std::pair<std::string, bool>> labelPlaceIntf(const std::string& place) {
  for (const std::string_view prefix : postcardLabelPlaces) {
    if (place.starts_with(prefix)) {
      const std::string rest = place.substr(prefix.size());
      const std::size_t end = rest.find(" > ");
      return std::pair{rest.substr(0, end), end == std::string::npos || rest.substr(end) == " > label"};
    }
  }
  return std::nullopt;
}

/// A refused policy's interfaces, and the TCAMs where they stand now: the policy, the FAP's name and the core. A TCAM
/// where the policy still stands on another of its interfaces (`stands`) holds its rules for that one.
struct RefusedPostcard {
  std::set<std::string> intfs;
  std::set<std::tuple<std::string, std::string, U64>> tcams;
  std::set<unsigned> databases;

  void add(TestSwitch& sw, const std::string& intf, const std::string& policy, unsigned database) {
    intfs.insert(intf);
    databases.insert(database);
    if (const auto tcam = tcamOf(sw, intf, policy)) {
      tcams.insert(*tcam);
    }
  }
  void stands(TestSwitch& sw, const std::string& intf, const std::string& policy) {
    if (const auto tcam = tcamOf(sw, intf, policy)) {
      standing.insert(*tcam);
    }
  }
  bool leftOut(const std::tuple<std::string, std::string, U64>& tcam) const {
    return tcams.contains(tcam) && !standing.contains(tcam);
  }

 private:
  static std::optional<std::tuple<std::string, std::string, U64>> tcamOf(TestSwitch& sw, const std::string& intf,
                                                                         const std::string& policy) {
    const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
    const Qel::Value* names = duveStatus.find("fapName");
    const auto at = fapPortOf(duveStatus, intf);
    if (!at) {
      return std::nullopt;
    }
    const Qel::Value* name = names ? names->find(std::to_string(std::get<0>(*at))) : nullptr;
    return std::tuple{policy, name ? name->asText() : "", std::get<1>(*at)};
  }

  std::set<std::tuple<std::string, std::string, U64>> standing;
};

/// The policy bound to each interface.
std::map<std::string, std::string> postcardBindings(TestSwitch& sw) {
  std::map<std::string, std::string> policyOfIntf;
  for (const auto& [intf, policy] : membersAt(sw.read("postcardtelemetry/samplePolicies/intf/input"), "intf")) {
    policyOfIntf.emplace(intf, policy.asText());
  }
  return policyOfIntf;
}

/// On one side, what a refused policy leaves out of postcard's TCAM databases: its own rules on the TCAMs of its
/// refused interfaces, found by the label that this side binds to its interfaces; those interfaces' labels; and the
/// labels of the others by the policy that each names. The labels go first free in the order of the policies'
/// installations, which a refused one changes. Each database's rules keep their order on each core, and its default
/// entries are set apart, since a FAP with no other policy has none where the policy was refused. Returns what it left
/// out, which the side that refused must not hold.
HardwareSnapshot leaveOutRefusedRules(HardwareSnapshot& side, const std::map<std::string, PostcardOutcome>& outcomes,
                                      const std::map<std::string, std::string>& policyOfIntf,
                                      const RefusedPostcard& refused) {
  HardwareSnapshot leftOut;
  // The policy that each label of a database names on this side.
  std::map<std::pair<unsigned, std::string>, std::string> policyOfLabel;
  for (const char* config : postcardLabelConfigs) {
    for (auto at = side.lower_bound(config); at != side.end() && at->first.starts_with(config); ++at) {
      const auto policy = policyOfIntf.find(at->first.substr(std::string_view(config).size()));
      const auto outcome = policy != policyOfIntf.end() ? outcomes.find(policy->second) : outcomes.end();
      if (outcome != outcomes.end()) {
        policyOfLabel[{outcome->second.database, at->second}] = outcome->first;
      }
    }
  }
  for (auto item = side.begin(); item != side.end();) {
    const auto label = labelPlaceIntf(item->first);
    if (label && refused.intfs.contains(label->first)) {
      leftOut.insert(*item);
      item = side.erase(item);
      continue;
    }
    if (const auto policy = label ? policyOfIntf.find(label->first) : policyOfIntf.end();
        policy != policyOfIntf.end() && label->second) {
      item->second = policy->second;
    }
    ++item;
  }
  // The entries of each database and core in their order, each leaf by its path within the entry.
  using Entry = std::map<std::string, std::string>;
  std::map<std::tuple<std::string, unsigned, U64>, std::map<std::pair<unsigned, unsigned>, Entry>> entries;
  std::erase_if(side, [&](const auto& item) {
    const auto at = tcamLeaf(item.first);
    if (!at || !refused.databases.contains(at->database)) {
      return false;
    }
    entries[{at->fap, at->database, at->core}][{at->bank, at->offset}][at->leaf] = item.second;
    return true;
  });
  for (const auto& [group, byPlace] : entries) {
    const auto& [fap, database, core] = group;
    std::size_t rank = 0;
    for (Entry entry : byPlace | std::views::values) {
      const auto label = entry.find(std::string(labelQualifier));
      std::string name;
      if (label == entry.end() || label->second == "0") {
        name = "default";
      } else if (const auto policy = policyOfLabel.find({database, label->second}); policy != policyOfLabel.end()) {
        if (refused.leftOut({policy->second, fap, core})) {
          for (const auto& [leaf, value] : entry) {
            leftOut[fmt::format("tcam {} database {} core {} rule of {}{}", fap, database, core, policy->second,
                                leaf)] = value;
          }
          continue;
        }
        label->second = policy->second;
        name = fmt::format("rule {}", rank++);
      } else {
        name = fmt::format("rule {}", rank++);
      }
      for (const auto& [leaf, value] : entry) {
        side[fmt::format("tcam {} database {} core {} {}{}", fap, database, core, name, leaf)] = value;
      }
    }
  }
  return leftOut;
}

/// Leaves out of both sides, where they differ, what a refused policy changes where it was alone: the default entries
/// of its database on a TCAM, the banks that the TCAM service gives that database there, and the snoop path of the
/// policies' copies.
void leaveOutWhereRefusedAlone(TestSwitch& sw, const std::set<unsigned>& databases, HardwareSnapshot& one,
                               HardwareSnapshot& other) {
  const auto banksOf = [&](const std::string& place) {
    unsigned database = 0;
    for (const char* banks : {"hardware/duve/tcam/request/mivoTcam > request > %*u,%u > ",
                              "hardware/duve/tcam/grantStatus > grant > %*u,%u > "}) {
      if (std::sscanf(place.c_str(), banks, &database) == 1 && databases.contains(database)) {
        return true;
      }
    }
    return false;
  };
  const auto leftOut = [&](const std::string& place) {
    return (place.starts_with("tcam ") && place.find(" default > ") != std::string::npos) || banksOf(place) ||
           isPostcardSnoopPath(sw, place);
  };
  for (auto* side : {&one, &other}) {
    const auto* against = side == &one ? &other : &one;
    std::erase_if(*side, [&](const auto& entry) {
      const auto found = against->find(entry.first);
      return (found == against->end() || found->second != entry.second) && leftOut(entry.first);
    });
  }
}

/// Whether the TCAM profile of the FAP holds the postcard database so that the agent may use it: the profile of its
/// slot has the database, and, on a FAP of a family after the first, does not mark its database status invalid.
bool postcardDatabaseOnFap(TestSwitch& sw, U64 fap, unsigned database) {
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const std::string id = std::to_string(fap);
  const Qel::Value* slots = duveStatus.find("fapSlotId");
  const Qel::Value* slot = slots ? slots->find(id) : nullptr;
  const Qel::Value* slices = duveStatus.find("sliceId");
  const Qel::Value* slice = slot && slices ? slices->find(slot->asText()) : nullptr;
  const Qel::Value profiles = sw.read(VazaVivo::tcamDbStatusPath);
  const Qel::Value* bySlice = profiles.find("tcamDbStatusDir");
  const Qel::Value* profile = slice && bySlice ? bySlice->find(slice->asText()) : nullptr;
  const Qel::Value* dbInfo = profile ? profile->find("dbInfo") : nullptr;
  if (!dbInfo || !dbInfo->find(std::to_string(database))) {
    return false;
  }
  const Qel::Value* types = duveStatus.find("fapType");
  const Qel::Value* type = types ? types->find(id) : nullptr;
  const Qel::Value* invalid = profile->find("invalidFap");
  return !type || type->asUnsigned(std::numeric_limits<U8>::max()) <= Hardware::Duve::fapTypeJericho || !invalid ||
         !invalid->isList() ||
         std::ranges::none_of(invalid->items, [&](const Qel::Value& one) { return one.asText() == id; });
}

/// Whether the interface is on a FAP whose TCAM profile lacks the postcard database: a policy of it bound there is
/// refused there by every start and run alike.
bool onProfileLacking(TestSwitch& sw, const std::string& intf, unsigned database) {
  const auto at = fapPortOf(sw.read("hardware/duve/system/status/duve"), intf);
  return at && !postcardDatabaseOnFap(sw, std::get<0>(*at), database);
}

/// Whether some interface bound to the policy is on a FAP whose TCAM profile lacks its database, so that its answer is
/// "Feature not supported" wherever it stands, and the policy stands on its other interfaces.
bool refusedByProfile(TestSwitch& sw, const std::map<std::string, std::string>& policyOfIntf, const std::string& policy,
                      unsigned database) {
  return std::ranges::any_of(policyOfIntf, [&](const auto& binding) {
    return binding.second == policy && onProfileLacking(sw, binding.first, database);
  });
}

/// Adds to `refused` the interfaces of the policies in `policies` (each with its database) on which the side that
/// refused them, whose postcard carriers are `carriers`, lacks them: each bound interface that it does not publish as
/// carrying its policy, of those that `counts`, but on a FAP whose TCAM profile lacks the database, where neither side
/// holds it. On the others the policy stands, and each side holds its rules for them.
void addWhereLacking(TestSwitch& sw, RefusedPostcard& refused, const std::map<std::string, std::string>& policyOfIntf,
                     const std::map<std::string, unsigned>& policies, const std::set<std::string>& carriers,
                     const std::function<bool(const std::string&)>& counts) {
  for (const auto& [intf, policy] : policyOfIntf) {
    const auto database = policies.find(policy);
    if (database == policies.end()) {
      continue;
    }
    if (carriers.contains(intf)) {
      refused.stands(sw, intf, policy);
    } else if (counts(intf) && !onProfileLacking(sw, intf, database->second)) {
      refused.add(sw, intf, policy, database->second);
    }
  }
}

/// A policy published as refused lacks some interface bound to it: a refusal undoes the interfaces that it was refused
/// on, and every later installation of the policy publishes its outcome afresh.
void expectRefusedSomewhere(const std::map<std::string, std::string>& policyOfIntf,
                            const std::map<std::string, unsigned>& policies, const std::set<std::string>& carriers) {
  for (const auto& [policy, database] : policies) {
    EXPECT_TRUE(std::ranges::any_of(
        policyOfIntf,
        [&](const auto& binding) { return binding.second == policy && !carriers.contains(binding.first); }))
        << "postcard policy " << policy << " is published as refused while every interface bound to it carries it";
  }
}

/// The side that refused holds nothing of what `leaveOutRefusedRules` left out of it: no rule of a refused policy on a
/// TCAM where it is refused, no label bound to an interface where it is refused.
void expectNothingOfRefused(const HardwareSnapshot& leftOut, std::string_view side) {
  std::string found;
  for (const auto& [place, value] : leftOut) {
    found += fmt::format("  {}: {}\n", place, value);
  }
  EXPECT_TRUE(found.empty()) << side << " holds, where a postcard policy is published as refused, what installs it:\n"
                             << found;
}

}  // namespace

/// Leaves out of the cold start what it programs for a postcard policy that run time refused and the cold start
/// installed, and checks that the run holds none of it: a refused policy is failed and undone at once, and nothing
/// keeps it pending, so room, a database or a label service that comes back brings it back only with the next start
/// (as for the restart). Then the refused policy's published outcome differs on purpose, and, on the interfaces where
/// the run lacks it, its rules in its database's TCAM entries, the interfaces' labels and their place among the
/// interfaces published as carrying a policy, and so do the default entries of its database where it was alone, the
/// labels that the other policies got, first free, and the snoop path of the policies' copies where no other policy is
/// left to take it. The run holds no rule, label or carrier of it there, while its status says refused; where it still
/// stands, on the interfaces that a refused addition left it, it holds what the cold start holds. Every other policy,
/// and a status that says success, is compared as it stands. A change of the refused policy installs it as a start of
/// its new configuration does (postcard/refused-then-changed.yaml). A cold start that refuses the policy only where a
/// FAP's TCAM profile lacks its database installs it on its other interfaces, as run time does where nothing else
/// refused it: it counts as installed, and neither side holds the policy where the profile lacks it; a cold start that
/// answers success for a policy bound there fails (postcard/profile-lacks-database.yaml).
/// While the accelerator runs, the Eventor engine of a FAP that has no Eventor port keeps what the agent wrote there
/// last: the running agent programs and clears an engine only where the FAP has its port, and a FAP whose port goes is
/// no longer served, so that no sample of its profiles reaches the engine. The FAP given a port again has its engine
/// programmed, and holds what a start writes (sflow-accel/eventor-port-goes.yaml). A stop clears every FAP's engine,
/// with a port or without, so that one given a port while the accelerator is stopped holds what a start leaves
/// (sflow-accel/stop-while-eventor-port-away.yaml): a stopped accelerator's engines are compared as they stand. Where
/// an engine is left out, the run must serve nothing on the FAP: accelerated sFlow neither enrols it for programming
/// nor holds a sniff command of its own there.
void exceptEnginesWithoutEventorPort(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const Qel::Value accelStatus = sw.read("hardware/sflowAccel/status/duve");
  const Qel::Value* running = accelStatus.find("running");
  if (!running || !running->asBool()) {
    return;
  }
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* names = duveStatus.find("fapName");
  const Qel::Value* eventorPorts = duveStatus.find("eventorPort");
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* eventorConfig = accel ? accel->find("sflowEventorConfig") : nullptr;
  const Qel::Value* enrolled = eventorConfig ? eventorConfig->find("fap") : nullptr;
  const Qel::Value* resources = accel ? accel->find("sflowAccelResMgrConfig") : nullptr;
  const Qel::Value* profiles = resources ? resources->find("sflowProfile") : nullptr;
  for (const auto& [id, name] : names && names->isMap() ? names->asMap() : std::vector<Qel::Value::Member>{}) {
    const auto fap = static_cast<U16>(std::stoul(id));
    if ((eventorPorts && eventorPorts->find(id)) || !sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(fap))) {
      continue;
    }
    const bool isEnrolled =
        enrolled && enrolled->isList() && std::ranges::any_of(enrolled->items, [&](const Qel::Value& one) {
          return one.asUnsigned(std::numeric_limits<U16>::max()) == fap;
        });
    const bool ownCommand =
        profiles && profiles->isMap() &&
        std::ranges::any_of(profiles->asMap(), [&](const auto& one) { return one.first.ends_with("," + id); });
    EXPECT_FALSE(isEnrolled || ownCommand) << name.asText() << " has no Eventor port, and accelerated sFlow serves it";
    const std::string eventorView = fmt::format("sim/eventor/{} > ", name.asText());
    for (HardwareSnapshot* side : {&run, &cold}) {
      std::erase_if(*side, [&](const auto& item) {
        if (item.first.starts_with(eventorView)) {
          return true;
        }
        const auto entry = namedEntry(sw, item.first);
        return entry && entry->fap == fap && entry->table.starts_with("Eventor");
      });
    }
  }
}

/// The Eventor builders of the other family than the agent address's keep the headers that they were last given: a
/// change of the agent address writes the builders of its own family alone, and a start writes none of the other's.
/// No sample reaches them: every sFlow outlif that the agent asks for names the Eventor context of the agent address's
/// family, and a context's datagrams are built in its own builder. An agent address of that family again has them
/// written as a start writes them (sflow-accel/agent-address-family-back.yaml). Where they are left out, the run must
/// ask for no outlif of the other family's contexts.
namespace {

/// The agent address of accelerated sFlow's engines, as the agent holds it; empty for none.
std::string eventorAgentAddress(TestSwitch& sw) {
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* eventorConfig = accel ? accel->find("sflowEventorConfig") : nullptr;
  const Qel::Value* address = eventorConfig ? eventorConfig->find("agentIpAddr") : nullptr;
  return address && address->isScalar() ? address->asText() : "";
}

/// The contexts and builders of an agent address's family: 0 and 2 serve an IPv4 address, 1 and 3 an IPv6 one. A
/// builder `b` is of family `b % 2`.
U64 addressFamily(const std::string& address) { return address.find(':') == std::string::npos ? 0 : 1; }

}  // namespace

void exceptOtherFamilyBuilders(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const std::string text = eventorAgentAddress(sw);
  if (text.empty()) {
    return;
  }
  const U64 family = addressFamily(text);
  const Qel::Value config = sw.read("hardware/duve/l3/egressResource/config/duvemivo");
  const Qel::Value* client = config.find("client");
  const Qel::Value* own = client ? client->find("sflowAccel") : nullptr;
  const Qel::Value* requests = own ? own->find("sflowOutlifRequest") : nullptr;
  for (const Qel::Value& request : requests && requests->isList() ? requests->items : std::vector<Qel::Value>{}) {
    const std::string key = request.isScalar() ? request.asText() : "";
    const std::string context = key.substr(key.rfind(',') + 1);
    EXPECT_TRUE(context.size() == 1 && context[0] >= '0' && context[0] <= '3' && U64(context[0] - '0') % 2 == family)
        << "the agent address is " << text << ", and the accelerator asks for outlif " << key;
  }
  const auto ofOtherFamily = [&](const std::string& place) {
    if (place.starts_with("sim/eventor/")) {
      return (place.ends_with(" > header") || place.ends_with(" > frame")) &&
             std::ranges::any_of(std::array{1 - family, 3 - family}, [&](U64 builder) {
               return place.find(fmt::format(" > builder > {} > ", builder)) != std::string::npos;
             });
    }
    const auto entry = namedEntry(sw, place);
    return entry && entry->table == "EventorTransmitHeaderStack" && entry->array / 2 < 4 &&
           entry->array / 2 % 2 != family;
  };
  for (HardwareSnapshot* side : {&run, &cold}) {
    std::erase_if(*side, [&](const auto& item) { return ofOtherFamily(item.first); });
  }
}

void exceptRefusedPostcardPolicies(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const std::string status = "/postcardtelemetry/samplePolicies/status/duvePostcard > policy > ";
  const std::map<std::string, PostcardOutcome> outcomes = postcardOutcomes(sw);
  const std::map<std::string, std::string> policyOfIntf = postcardBindings(sw);
  std::map<std::string, unsigned> policies;
  for (const auto& [name, outcome] : outcomes) {
    const auto type = cold.find(status + name + " > statusType");
    const auto text = cold.find(status + name + " > status");
    const auto ran = run.find(status + name + " > status");
    const bool byProfile = refusedByProfile(sw, policyOfIntf, name, outcome.database);
    EXPECT_FALSE(byProfile && type != cold.end() && type->second == "0")
        << "a start answers success for postcard policy " << name
        << ", bound where a FAP's TCAM profile lacks its database";
    // The cold start installs it where it can: everywhere, or but where the profile lacks its database.
    const bool installed =
        type != cold.end() &&
        (type->second == "0" || (byProfile && text != cold.end() && text->second == "Feature not supported"));
    if (outcome.refused && installed && (ran == run.end() || text == cold.end() || ran->second != text->second)) {
      policies.emplace(name, outcome.database);
    }
  }
  if (policies.empty()) {
    return;
  }
  const std::set<std::string> carried = postcardCarriers(sw);
  expectRefusedSomewhere(policyOfIntf, policies, carried);
  RefusedPostcard refused;
  addWhereLacking(sw, refused, policyOfIntf, policies, carried, [](const std::string&) { return true; });
  const std::string carriers = "hardware/duve/mivo > postcardIntf";
  for (HardwareSnapshot* side : {&run, &cold}) {
    std::erase_if(*side, [&](const auto& entry) {
      const std::string& place = entry.first;
      return std::ranges::any_of(policies,
                                 [&](const auto& policy) { return place.starts_with(status + policy.first + " > "); });
    });
  }
  if (const auto list = cold.find(carriers); list != cold.end()) {
    Qel::Value intfs = Qel::Value::list();
    for (const Qel::Value& intf : Host::parseYaml(list->second).items) {
      if (!refused.intfs.contains(intf.asText())) {
        intfs.items.push_back(intf);
      }
    }
    if (intfs.items.empty()) {
      cold.erase(list);
    } else {
      list->second = intfs.stringValue();
    }
  }
  expectNothingOfRefused(leaveOutRefusedRules(run, outcomes, policyOfIntf, refused), "the run");
  leaveOutRefusedRules(cold, outcomes, policyOfIntf, refused);
  leaveOutWhereRefusedAlone(sw, refused.databases, run, cold);
}

void exceptAnswersOfPoliciesOnNoPort(TestSwitch& sw, const std::map<std::string, PostcardRefusal>& refusedInRun,
                                     HardwareSnapshot& run, const HardwareSnapshot& cold) {
  const std::string status = "/postcardtelemetry/samplePolicies/status/duvePostcard > policy > ";
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* systemPorts = duveStatus.find("systemPhyPortId");
  std::map<std::string, bool> onNoPort;
  for (const auto& [intf, policy] : postcardBindings(sw)) {
    const bool noPort = !intf.starts_with("Port-Channel") && !(systemPorts && systemPorts->find(intf));
    const auto [known, added] = onNoPort.try_emplace(policy, noPort);
    known->second = known->second && noPort;
  }
  for (const auto& [policy, noPort] : onNoPort) {
    const std::string answer = status + policy + " > ";
    const auto type = run.find(answer + "statusType");
    if (!noPort || type == run.end() || cold.contains(answer + "statusType")) {
      continue;
    }
    const auto text = run.find(answer + "status");
    const bool success = type->second == "0" && (text == run.end() || text->second.empty());
    EXPECT_TRUE(success || refusedInRun.contains(policy))
        << "postcard policy " << policy << ", on no port, answers " << type->second << " \""
        << (text != run.end() ? text->second : "") << "\", which no refusal since the agent started gave";
    std::erase_if(run, [&](const auto& entry) { return entry.first.starts_with(answer); });
  }
}

namespace {

/// What the rules client sends of a postcard policy: its configuration, with the match of each class that it names.
std::string postcardPolicyRules(const Qel::Value& config, const std::string& policy) {
  const Qel::Value* pmapType = config.find("pmapType");
  const Qel::Value* pmaps = pmapType ? pmapType->find("pmap") : nullptr;
  const Qel::Value* pmap = pmaps ? pmaps->find(policy) : nullptr;
  if (!pmap) {
    return {};
  }
  const Qel::Value* cmapType = config.find("cmapType");
  const Qel::Value* cmaps = cmapType ? cmapType->find("cmap") : nullptr;
  const Qel::Value* current = pmap->find("currCfg");
  std::string rules = pmap->stringValue();
  for (const auto& [name, classAction] :
       current ? membersAt(*current, "classAction") : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* cmap = cmaps ? cmaps->find(name) : nullptr;
    rules += fmt::format(" {}: {}", name, cmap ? cmap->stringValue() : "none");
  }
  return rules;
}

}  // namespace

void noteRefusedPostcardIntfs(TestSwitch& sw, std::map<std::string, PostcardRefusal>& refused) {
  const std::set<std::string> carriers = postcardCarriers(sw);
  const std::map<std::string, PostcardOutcome> outcomes = postcardOutcomes(sw);
  const std::map<std::string, std::string> policyOfIntf = postcardBindings(sw);
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value config = sw.read("postcardtelemetry/samplePolicies/input/cli");
  std::set<std::string> bound;
  std::set<std::string> carried;
  for (const auto& [intf, policy] : policyOfIntf) {
    bound.insert(policy);
    if (carriers.contains(intf)) {
      carried.insert(policy);
    }
  }
  for (auto& [policy, refusal] : refused) {
    const auto outcome = outcomes.find(policy);
    if (refusal.undone && carried.contains(policy) && outcome != outcomes.end() && outcome->second.installed &&
        (refusal.sentAgain || postcardPolicyRules(config, policy) != refusal.rules)) {
      refusal.intfs.clear();
    }
    std::erase_if(refusal.intfs, [&](const std::string& intf) { return carriers.contains(intf); });
  }
  for (const auto& [intf, policy] : policyOfIntf) {
    const auto outcome = outcomes.find(policy);
    if (outcome != outcomes.end() && outcome->second.refused && !carriers.contains(intf) &&
        fapPortOf(duveStatus, intf)) {
      PostcardRefusal& refusal = refused[policy];
      // An interface refused after the policy was last sent afresh was refused by what was sent then, which
      // nothing sends again: the refusal starts anew with it.
      if (refusal.intfs.empty() || (refusal.sentAgain && !refusal.intfs.contains(intf))) {
        refusal.rules = postcardPolicyRules(config, policy);
        refusal.sentAgain = false;
      }
      refusal.intfs.insert(intf);
    }
  }
  // A creation that awaits a held service for an interface whose binding goes meanwhile waits its turn's removal out,
  // and the programming's time-out answers it when the policy is bound to no port any more: a refusal all the same.
  const auto holds = [&](const char* service) {
    const Qel::Value knobs = sw.read(service);
    const Qel::Value* hold = knobs.find("hold");
    return hold && hold->stringValue() == "true";
  };
  if (holds("sim/tcamService") || holds("sim/ipkgv")) {
    const Qel::Value status = sw.read("/postcardtelemetry/samplePolicies/status/duvePostcard");
    const Qel::Value* answers = status.find("policy");
    for (const std::string& policy : bound) {
      const Qel::Value* answer = answers ? answers->find(policy) : nullptr;
      const Qel::Value* reason = answer ? answer->find("status") : nullptr;
      const bool onNoPort = std::ranges::none_of(policyOfIntf, [&](const auto& binding) {
        return binding.second == policy && fapPortOf(duveStatus, binding.first);
      });
      if (reason && reason->asText() == "Hardware programming timeout" && onNoPort) {
        refused.try_emplace(policy);
      }
    }
  }
  for (auto& [policy, refusal] : refused) {
    const auto outcome = outcomes.find(policy);
    const std::string rules = postcardPolicyRules(config, policy);
    if (carried.contains(policy)) {
      refusal.undone = false;
    } else if (!refusal.undone && outcome != outcomes.end() && outcome->second.refused) {
      refusal = {.intfs = std::move(refusal.intfs), .undone = true, .rules = rules, .sentAgain = false};
      continue;
    }
    if (outcome == outcomes.end() || !bound.contains(policy) || rules != refusal.rules) {
      refusal.sentAgain = true;
      refusal.rules = rules;
    }
  }
}

/// Leaves out what a restart programs for a postcard policy that run time refused and the restarted agent installed,
/// as `exceptRefusedPostcardPolicies` for a cold start, and checks that the run held none of it before the restart: a
/// refused policy is failed and undone at once (its sniff profile written off with it), and nothing keeps it pending,
/// so room, a database or a label service that comes back later brings it back only with the next start, which
/// installs every configured policy afresh. Each side agrees with what it publishes, and the entries only sample
/// copies for the collector: what passes the ports is the same. Only the interfaces that run time did not publish as
/// carrying the policy (`carriersBefore`) count: where it stood, the restart keeps it as it was.
///
/// A policy that run time published as refused before the restart counts with every such interface of it. One refused
/// only for an interface that was added to it stays on its other interfaces, and a later event of it, such as another
/// interface that comes or comes back, is answered with success: it counts only with the interfaces that were refused
/// (`refusedInRun`, as `noteRefusedPostcardIntfs` noted them since the agent last started), and only while run time
/// published some interface of it as carrying it, or while the rules client has not sent it afresh since: the removal
/// of its last carried interface, a port whose line card leaves say, is answered with success and installs nothing, so
/// the refused ones still wait. So does one that a refusal left standing on none of its interfaces, a moved port's
/// say, when an interface comes to it later. A policy that says success while nothing of it is installed, and was sent
/// afresh since its refusal, is no refusal, and is compared as it stands (postcard/refused-until-restart.yaml,
/// postcard/refused-interface-until-restart.yaml, postcard/moved-port-refused-alone.yaml,
/// postcard/refused-left-alone-by-removal.yaml).
void exceptRefusedPostcardPolicies(TestSwitch& sw, const std::map<std::string, PostcardOutcome>& outcomesBefore,
                                   const std::map<std::string, PostcardRefusal>& refusedInRun,
                                   const std::set<std::string>& carriersBefore, HardwareSnapshot& before,
                                   HardwareSnapshot& after) {
  const std::map<std::string, PostcardOutcome> outcomes = postcardOutcomes(sw);
  const std::map<std::string, std::string> policyOfIntf = postcardBindings(sw);
  const auto carriedBefore = [&](const std::string& policy) {
    return std::ranges::any_of(policyOfIntf, [&](const auto& binding) {
      return binding.second == policy && carriersBefore.contains(binding.first);
    });
  };
  std::map<std::string, unsigned> refusedBefore;
  std::map<std::string, unsigned> refusedOnSome;
  std::set<std::string> noted;
  for (const auto& [intf, policy] : policyOfIntf) {
    const auto outcome = outcomes.find(policy);
    const auto was = outcomesBefore.find(policy);
    const auto refusal = refusedInRun.find(policy);
    // The restarted agent installs it where it can: everywhere, or but where the profile lacks its database.
    if (outcome == outcomes.end() ||
        !(outcome->second.installed ||
          (outcome->second.refused && refusedByProfile(sw, policyOfIntf, policy, outcome->second.database)))) {
      continue;
    }
    if (was != outcomesBefore.end() && was->second.refused) {
      refusedBefore.emplace(policy, outcome->second.database);
    } else if (refusal != refusedInRun.end() && refusal->second.intfs.contains(intf) &&
               (carriedBefore(policy) || !refusal->second.sentAgain)) {
      refusedOnSome.emplace(policy, outcome->second.database);
      noted.insert(intf);
    }
  }
  if (refusedBefore.empty() && refusedOnSome.empty()) {
    return;
  }
  expectRefusedSomewhere(policyOfIntf, refusedBefore, carriersBefore);
  RefusedPostcard refused;
  addWhereLacking(sw, refused, policyOfIntf, refusedBefore, carriersBefore, [](const std::string&) { return true; });
  addWhereLacking(sw, refused, policyOfIntf, refusedOnSome, carriersBefore,
                  [&](const std::string& intf) { return noted.contains(intf); });
  for (HardwareSnapshot* side : {&before, &after}) {
    // By leaf, as the cold start's comparison has them.
    HardwareSnapshot leaves;
    std::erase_if(*side, [&](const auto& entry) {
      unsigned database = 0;
      if (std::sscanf(entry.first.c_str(), "tcam %*s database %u ", &database) != 1 ||
          !refused.databases.contains(database)) {
        return false;
      }
      addLeaves(leaves, entry.first, Host::parseYaml(entry.second));
      return true;
    });
    side->merge(leaves);
  }
  expectNothingOfRefused(leaveOutRefusedRules(before, outcomes, policyOfIntf, refused), "before the restart, the run");
  leaveOutRefusedRules(after, outcomes, policyOfIntf, refused);
  leaveOutWhereRefusedAlone(sw, refused.databases, before, after);
}

namespace {

/// Of `asked`, the requests for FAPs that sFlow does not manage now, by name; null for none.
std::optional<Qel::Value> unmanagedAsked(TestSwitch& sw, const std::map<std::string, AskedOfFap>& asked) {
  const U64 managed = sflowFamily(fapTypesThere(sw));
  Qel::Value byName = Qel::Value::map();
  for (const auto& [name, request] : asked) {
    if (request.fapType != managed) {
      byName.add(name, request.request);
    }
  }
  return byName.members.empty() ? std::nullopt : std::optional(std::move(byName));
}

/// `requests` as a client's directory of the recirculation service; null for none.
std::optional<Qel::Value> requestDir(const std::map<std::string, Qel::Value>& requests) {
  if (requests.empty()) {
    return std::nullopt;
  }
  Qel::Value byName = Qel::Value::map();
  for (const auto& [name, request] : requests) {
    byName.add(name, request);
  }
  Qel::Value dir = Qel::Value::map();
  dir.add("request", std::move(byName));
  return dir;
}

}  // namespace

/// The recirculation requests that a start keeps where it now makes none, as the history asked them (`noteAsked`). The
/// fresh switch holds them as an earlier agent left them, so that its start takes them over as the run's did; null when
/// there are none.
/// - Those of the sessions with several targets, once no Jericho2 FAP is there or a Jericho FAP is: a request goes only
///   with its session or its targets, and a start keeps the request of a session that is still configured
///   (docs/scenarios.md: the session "keeps its request, and the port, while it has several targets"). Its targets
///   may move and it keeps them; down to one target it gives both up (mirroring/kept-request-session-changes.yaml).
/// - Egress sFlow's of a FAP that sFlow no longer manages, a Jericho2 FAP beside a Jericho3 FAP that the start that the
///   Jericho3 FAP brought no longer manages, say: it takes over the port granted there and keeps it while a port of
///   that FAP and core is sampled (docs/scenarios.md); other ports sampled there ask for nothing, and the last that
///   goes takes the port along (sflow/kept-requests-when-ports-change.yaml).
std::optional<Qel::Value> recircRequestsKept(TestSwitch& sw, const RunHistory& history) {
  const std::set<U64> types = fapTypesThere(sw);
  Qel::Value kept = Qel::Value::map();
  if (!types.contains(Hardware::Duve::fapTypeJericho2) || types.contains(Hardware::Duve::fapTypeJericho)) {
    if (std::optional<Qel::Value> mirroring = requestDir(history.mirroringRecircAsked)) {
      kept.add("mirroring", std::move(*mirroring));
    }
  }
  if (std::optional<Qel::Value> egressSflow = unmanagedAsked(sw, history.egressSflowRecircAsked)) {
    Qel::Value dir = Qel::Value::map();
    dir.add("request", std::move(*egressSflow));
    kept.add("egressSflow", std::move(dir));
  }
  if (kept.members.empty()) {
    return std::nullopt;
  }
  Qel::Value all = Qel::Value::map();
  all.add("client", std::move(kept));
  return all;
}

/// Filtered sampling's in-LIF requests (feature 34) on the TCAMs of FAPs that sFlow no longer manages, Jericho2 FAPs
/// beside a Jericho3 FAP say, as the history asked them, which a start keeps where it now makes none: the start that
/// the Jericho3 FAP brought manages the Jericho3 family alone, and its reconciliation takes away only the requests that
/// no port carries any more. The fresh switch holds them as an earlier agent left them; null when there are none.
/// Another port sampled by filters there asks for none, and a port that is sampled no more gives its request up
/// (sflow/kept-requests-when-ports-change.yaml).
std::optional<Qel::Value> inLifRequestsKept(TestSwitch& sw, const RunHistory& history) {
  std::optional<Qel::Value> kept = unmanagedAsked(sw, history.inLifAsked);
  if (!kept) {
    return std::nullopt;
  }
  Qel::Value all = Qel::Value::map();
  all.add("request", std::move(*kept));
  return all;
}

/// Each collector port that accelerated sFlow maps holds a session of its own, 1 to 7: session 0 is reserved, and two
/// ports on one session would each send to the other's collectors. The fresh switch is handed the sessions that the run
/// gave (`sflowMappingKept`), so a start that kept a port's session without reserving it, and gave it to the next port
/// that came, would be kept as the run kept it; the run must hold one session for each port instead.
void expectOwnSessionOfEachCollectorPort(TestSwitch& sw) {
  constexpr U64 sessions = 8;
  std::map<U64, std::string> portOfSession;
  for (const auto& [port, session] : membersAt(sw.read(sflowPPMappingPath), "ahsUdpSessionsMapping")) {
    const U64 index = session.asUnsigned(std::numeric_limits<U8>::max());
    EXPECT_TRUE(index > 0 && index < sessions) << "collector port " << port << " holds session " << index;
    const auto [other, own] = portOfSession.emplace(index, port);
    EXPECT_TRUE(own) << "collector ports " << other->second << " and " << port << " hold one session, " << index;
  }
}

/// What accelerated sFlow records of its choices that a start takes up again; the fresh switch holds it as an earlier
/// agent left it, and null stands for none:
/// - the UDP session of each collector port, as the history gave it (`noteAsked`): a start keeps the session of every
///   port that is still collected, and a first start gives them out first-free in the order of its collectors, not of
///   the history. A session's index stands inside the tunnels' keys and resource-table words, where no renaming
///   reaches; a start still drops the sessions of ports that are no longer collected and gives one to each port that
///   has none, so that a session kept or missed wrongly still shows. Whether a start reserved the sessions that it
///   kept shows only in the run, once another port comes: the run holds one for each port
///   (`expectOwnSessionOfEachCollectorPort`);
/// - the VRF whose collectors it serves, as the run records it, while that VRF still sends with a source address: a
///   start takes the recorded VRF up again rather than choosing anew, and the choice of a first start may fall on
///   another VRF of the same address. The run chooses anew at events that leave the recorded VRF standing (an IPv6
///   collector that comes, say), so the history cannot tell which of the VRFs that qualify the run's choice should be.
/// A new collector port takes the lowest free session, and a recorded VRF that stops sending gives way as a start
/// chooses (sflow-accel/kept-sessions-and-vrf.yaml).
std::optional<Qel::Value> sflowMappingKept(TestSwitch& sw, const RunHistory& history) {
  const Qel::Value mapping = sw.read(sflowPPMappingPath);
  Qel::Value kept = Qel::Value::map();
  if (!history.udpSessions.empty()) {
    Qel::Value sessions = Qel::Value::map();
    for (const auto& [port, session] : history.udpSessions) {
      sessions.add(port, session);
    }
    kept.add("ahsUdpSessionsMapping", std::move(sessions));
  }
  const Qel::Value* vrf = mapping.find("collectorVrf");
  const Qel::Value status = sw.read("sflow/status");
  const Qel::Value* vrfs = status.find("sflowVrfStatus");
  const Qel::Value* vrfStatus = vrf && vrfs ? vrfs->find(vrf->asText()) : nullptr;
  const auto has = [&](const char* name) {
    const Qel::Value* value = vrfStatus ? vrfStatus->find(name) : nullptr;
    // Unspecified, the VRF has no source address of that family.
    return value && !value->asText().empty() && value->asText() != "0.0.0.0" && value->asText() != "::";
  };
  const Qel::Value* sending = vrfStatus ? vrfStatus->find("sendingSflowDatagrams") : nullptr;
  if (sending && sending->stringValue() == "true" && (has("srcIpAddr") || has("srcIp6Addr"))) {
    kept.add("collectorVrf", *vrf);
  }
  if (kept.members.empty()) {
    return std::nullopt;
  }
  return kept;
}

namespace {

constexpr U32 flowSampleBytes = 192;
constexpr U32 expandedSampleBytes = 204;
/// The builders of sFlow's contexts, 0 to 3, whose headers count their samples; 2 and 3 carry expanded samples.
constexpr U64 sflowBuilders = 4;
constexpr U32 recordBytes(U64 builder) { return builder == 2 || builder == 3 ? expandedSampleBytes : flowSampleBytes; }
/// The header bytes that count a datagram's samples: the IPv4 total length, the IPv4 checksum and the UDP length.
constexpr std::array<std::size_t, 6> lengthBytes{22, 23, 30, 31, 44, 45};
/// A header's first 64 bytes stand byte-reversed in element 2b + 1 of its builder's stack.
constexpr std::size_t stackHalfBytes = 64;
/// The IPv4, UDP and sFlow headers before the samples, with an agent of either family.
constexpr std::size_t ipHeaderAt = 20;
constexpr std::size_t udpHeaderEnd = 48;
constexpr U32 ipHeaderBytes = 20;
constexpr U32 udpHeaderBytes = 8;
constexpr std::size_t ipv6AgentHeaderBytes = 76;
constexpr U32 sflowHeaderBytes(std::size_t headerSize) { return headerSize == ipv6AgentHeaderBytes ? 40 : 28; }

/// The samples that the switch's datagram threshold gives; none for a threshold that the sequences do not set.
std::optional<U32> thresholdSamples(TestSwitch& sw) {
  const Qel::Value config = sw.read("hardware/sflowAccel/config");
  const Qel::Value* value = config.find("datagramTransmissionThreshold");
  const Qel::Value* type = config.find("datagramTransmissionThresholdType");
  if (!value || !type) {
    return std::nullopt;
  }
  for (const DatagramThreshold& threshold : datagramThresholds) {
    if (value->asUnsigned(std::numeric_limits<U16>::max()) == threshold.value &&
        type->asUnsigned(std::numeric_limits<U8>::max()) == threshold.type) {
      return threshold.samples;
    }
  }
  return std::nullopt;
}

bool sameBuilders(const std::vector<Sim::EventorBuilder>& one, const std::vector<Sim::EventorBuilder>& other) {
  return std::ranges::equal(one, other, [](const Sim::EventorBuilder& a, const Sim::EventorBuilder& b) {
    return a.size == b.size && a.samples == b.samples && a.queueMaxSize == b.queueMaxSize && a.header == b.header;
  });
}

U32 headerWord(const std::vector<U8>& header, std::size_t at) { return U32{header.at(at)} << 8 | header.at(at + 1); }

/// Why a builder does not hold what `samples` give it: its count, its queue, and the lengths and checksum of a header
/// that it holds; empty if it does. A programming writes the headers of the agent address's family alone, and those of
/// the other family (`headerWritten` false) keep what they held.
std::string unlikeProgramming(const Sim::EventorBuilder& builder, U64 number, U32 samples, bool headerWritten) {
  const U32 payload = samples * recordBytes(number);
  if (builder.samples != samples || builder.queueMaxSize != payload) {
    return fmt::format("{} samples in a queue of {} bytes", builder.samples, builder.queueMaxSize);
  }
  const std::vector<U8>& header = builder.header;
  if (number >= sflowBuilders || !builder.programmed() || !headerWritten) {
    return "";
  }
  if (header.size() < udpHeaderEnd) {
    return fmt::format("a header of {} bytes", header.size());
  }
  U32 sum = 0;
  for (std::size_t at = ipHeaderAt; at < ipHeaderAt + ipHeaderBytes; at += 2) {
    sum += headerWord(header, at);
  }
  while (sum >> 16 != 0) {
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  const U32 udpLength = payload + udpHeaderBytes + sflowHeaderBytes(header.size());
  if (headerWord(header, 22) != udpLength + ipHeaderBytes || headerWord(header, 44) != udpLength || sum != 0xFFFF) {
    return fmt::format("a header of IPv4 length {}, UDP length {} and checksum sum {:#x}", headerWord(header, 22),
                       headerWord(header, 44), sum);
  }
  return "";
}

}  // namespace

void noteEventorProgramming(TestSwitch& sw, EventorProgramming& programming) {
  const std::optional<U32> samples = thresholdSamples(sw);
  const Qel::Value coprocessor = sw.read("sim/coprocessor");
  const Qel::Value* hold = coprocessor.find("hold");
  const Qel::Value* attached = coprocessor.find("attached");
  const bool messagesWait = (hold && hold->stringValue() == "true") || (attached && attached->stringValue() == "false");
  std::map<U16, std::vector<Sim::EventorBuilder>> builders;
  for (U16 id = 0; id < 64; ++id) {
    if (Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id))) {
      builders.emplace(id, Sim::eventorBuilders(*chip));
    }
  }
  for (const auto& [fap, now] : builders) {
    std::set<U32>& waiting = programming.sentWhileWaiting[fap];
    const auto was = programming.builders.find(fap);
    if (was == programming.builders.end() || !sameBuilders(was->second, now)) {
      // The samples that every builder holding some holds.
      std::set<U32> held;
      for (const Sim::EventorBuilder& builder : now) {
        if (builder.samples != 0) {
          held.insert(builder.samples);
        }
      }
      if (held.size() == 1 && waiting.contains(*held.begin())) {
        programming.samples[fap] = *held.begin();
      } else if (samples) {
        programming.samples[fap] = *samples;
      } else {
        programming.samples.erase(fap);
      }
      waiting.clear();
    }
    if (messagesWait && samples) {
      waiting.insert(*samples);
    }
  }
  std::erase_if(programming.samples, [&](const auto& noted) { return !builders.contains(noted.first); });
  std::erase_if(programming.sentWhileWaiting, [&](const auto& noted) { return !builders.contains(noted.first); });
  programming.builders = std::move(builders);
}

/// A new datagram threshold waits for the next programming of each FAP's engine, which the restart's start does: the
/// engine keeps sending datagrams of the samples that it was programmed for, and the lengths in their headers count
/// those (sflow-accel/threshold-waits-for-programming.yaml). Before the restart, each builder that the restart changed
/// must hold what the threshold of the engine's last programming gives, in those places and nowhere else.
void exceptWaitingThresholds(TestSwitch& sw, const EventorProgramming& programming, const HardwareSnapshot& before,
                             HardwareSnapshot& after) {
  const std::optional<U32> samplesNow = thresholdSamples(sw);
  const std::string agentAddress = eventorAgentAddress(sw);
  std::set<std::string> places;
  for (const HardwareSnapshot* side : {&before, &std::as_const(after)}) {
    for (const auto& [place, text] : *side) {
      if (place.starts_with("chip ")) {
        places.insert(place);
      }
    }
  }
  for (const std::string& place : places) {
    const auto was = before.find(place);
    const auto now = after.find(place);
    if (was != before.end() && now != after.end() && was->second == now->second) {
      continue;
    }
    const auto entry = namedEntry(sw, place);
    if (!entry || !entry->table.starts_with("Eventor")) {
      continue;
    }
    const auto fap = static_cast<U16>(entry->fap);
    const auto programmedFor = programming.samples.find(fap);
    const auto builders = programming.builders.find(fap);
    if (programmedFor == programming.samples.end() || builders == programming.builders.end() ||
        samplesNow == programmedFor->second) {
      continue;
    }
    const bool headerStack = entry->table == "EventorTransmitHeaderStack";
    const U64 builder = headerStack ? entry->array / 2 : entry->array;
    if (headerStack && (builder >= sflowBuilders || entry->array % 2 == 0)) {
      continue;
    }
    const bool headerWritten = agentAddress.empty() || builder % 2 == addressFamily(agentAddress);
    const std::string unlike =
        unlikeProgramming(builders->second.at(builder), builder, programmedFor->second, headerWritten);
    if (!unlike.empty()) {
      ADD_FAILURE() << "before the restart, builder " << builder << " of FAP " << fap << " holds " << unlike
                    << " where the datagram threshold of its last programming gives " << programmedFor->second
                    << " samples";
      continue;
    }
    // The place as the other side holds it, all zeros (no byte) where that side holds nothing.
    const std::string beforeText = was != before.end() ? was->second : "";
    std::string afterText = now != after.end() ? now->second : "";
    const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry->table);
    const char* name = headerStack                                 ? "transmitHeaderStackData"
                       : entry->table == "EventorEvpckHeaderStack" ? "evpckHeaderStackDestination"
                                                                   : "maxBufferSize";
    const auto field = table ? table->field(entry->chipType, name) : std::nullopt;
    if (!field) {
      continue;
    }
    Sim::ChipStore::Image image = imageOfHex(afterText);
    const Raw1024 held = field->decode(imageOfHex(beforeText));
    Raw1024 taken = field->decode(image);
    if (headerStack) {
      for (const std::size_t at : lengthBytes) {
        taken[stackHalfBytes - 1 - at] = held[stackHalfBytes - 1 - at];
      }
    } else {
      taken = held;
    }
    field->encode(image, taken);
    if (hexImage(image) != beforeText) {
      continue;
    }
    if (was != before.end()) {
      after[place] = was->second;
    } else {
      after.erase(place);
    }
  }
}

LagProfiles lagProfiles(TestSwitch& sw) {
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* owners = accel ? accel->find("snifProfileToFapMapping") : nullptr;
  const Qel::Value* lags = accel ? accel->find("lagMapping") : nullptr;
  LagProfiles profiles;
  for (const auto& [profile, fap] :
       owners ? membersAt(*owners, "snifProfileToFap") : std::vector<Qel::Value::Member>{}) {
    profiles.owner.emplace(std::stoull(profile.substr(0, profile.find(','))),
                           fap.asUnsigned(std::numeric_limits<U16>::max()));
  }
  for (const auto& [lag, profile] : lags ? membersAt(*lags, "lagToProfile") : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* code = profile.find("code");
    if (code) {
      profiles.ofLag.emplace(lag, code->asUnsigned(lastAccelProfile));
    }
  }
  return profiles;
}

namespace {

/// The accelerated profile whose row a snapshot's chip place holds, with the entry: its sniff command and sampling
/// probability, its system header and the header's outlif, which stands apart, and its statistics code's command.
std::optional<std::pair<U64, NamedEntry>> accelProfileRow(TestSwitch& sw, const std::string& place) {
  const bool outlif = place.ends_with(outlifLeaf);
  const auto entry = namedEntry(sw, outlif ? place.substr(0, place.size() - outlifLeaf.size()) : place);
  if (!entry) {
    return std::nullopt;
  }
  std::optional<U64> profile;
  if (entry->table == "SnifSysHeaderInfoTable" && entry->index / profilesPerSnifType == 1) {
    profile = entry->index % profilesPerSnifType;
  } else if (outlif) {
    return std::nullopt;
  } else if ((entry->table == "SnifActionTable" && entry->array == snifTypeSample) ||
             (entry->table == "IhbSnifActProfile" && entry->variant == snifTypeSample) ||
             entry->table == "IppdStatSampleCodeToCmd") {
    profile = entry->index;
  }
  if (!profile || *profile < firstAccelProfile || *profile > lastAccelProfile) {
    return std::nullopt;
  }
  return std::pair{*profile, *entry};
}

/// Each LAG profile of `owners` samples, on every FAP that serves, into its owner's Eventor port with the owner's
/// sFlow outlif, as the owner's own profile does on its own chip; a profile whose owner serves nothing samples nowhere.
/// A serving FAP holds the profile wherever it holds its own: the sniff command, the system header with its outlif and
/// the statistics code's command, on each core, since a member samples on its own core alone; and it samples there as
/// often as the FAP's own profile does.
void expectLagProfilesServed(TestSwitch& sw, const HardwareSnapshot& side, const std::map<U64, U64>& owners,
                             std::string_view when) {
  // Where each FAP's own profile sends its samples, with which outlif, and how often on each core. A command's
  // sampling probability is the sample rate's, one for every accelerated profile, which may be 0 while the profile
  // stands.
  std::map<U64, U64> ownDestination;
  std::map<U64, U64> ownOutlif;
  std::map<std::pair<U64, U64>, U64> ownProbability;
  // A profile's row by table, FAP, core and whether it is a system header's outlif.
  using RowPlace = std::tuple<std::string, U64, U64, bool>;
  const auto rowPlace = [](const std::string& place, const NamedEntry& entry) {
    return RowPlace{entry.table, entry.fap, entry.instance, place.ends_with(outlifLeaf)};
  };
  std::set<RowPlace> ownRows;
  for (const auto& [place, text] : side) {
    const auto row = accelProfileRow(sw, place);
    if (!row || row->first != fapAccelProfile) {
      continue;
    }
    const NamedEntry& entry = row->second;
    if (place.ends_with(outlifLeaf)) {
      ownOutlif[entry.fap] = std::stoull(text);
    } else if (entry.table == "SnifActionTable") {
      const U64 destination = fieldOf(entry, text, "destination").value_or(noDestination);
      if (destination == noDestination) {
        continue;
      }
      ownDestination[entry.fap] = destination;
    } else if (entry.table == "IhbSnifActProfile") {
      ownProbability[{entry.fap, entry.instance}] = fieldOf(entry, text, "samplingProbability").value_or(0);
    }
    ownRows.insert(rowPlace(place, entry));
  }
  for (const auto& [profile, owner] : owners) {
    const auto destination = ownDestination.find(owner);
    const auto outlif = ownOutlif.find(owner);
    const bool serves = destination != ownDestination.end() && outlif != ownOutlif.end();
    std::set<RowPlace> rows;
    for (const auto& [place, text] : side) {
      const auto row = accelProfileRow(sw, place);
      if (!row || row->first != profile) {
        continue;
      }
      const NamedEntry& entry = row->second;
      const std::string where = fmt::format("{}, LAG profile {} of FAP {} on FAP {}", when, profile, owner, entry.fap);
      if (place.ends_with(outlifLeaf)) {
        EXPECT_TRUE(serves && std::stoull(text) == outlif->second) << where << " carries outlif " << text;
      } else if (entry.table == "SnifActionTable") {
        const U64 into = fieldOf(entry, text, "destination").value_or(noDestination);
        if (into == noDestination) {
          continue;
        }
        EXPECT_TRUE(serves && into == destination->second) << where << " samples into destination " << into;
      } else if (serves && entry.table == "IhbSnifActProfile" && ownDestination.contains(entry.fap)) {
        // A core without a row of the FAP's own profile samples nothing with it.
        const auto own = ownProbability.find({entry.fap, entry.instance});
        EXPECT_EQ(fieldOf(entry, text, "samplingProbability").value_or(0),
                  own == ownProbability.end() ? 0 : own->second)
            << where << ", core " << entry.instance << ", samples otherwise than the FAP's own profile";
      }
      rows.insert(rowPlace(place, entry));
    }
    for (const auto& own : ownRows) {
      const auto& [table, fap, core, outlifOfHeader] = own;
      EXPECT_TRUE(!serves || !ownDestination.contains(fap) || rows.contains(own))
          << when << ", LAG profile " << profile << " of FAP " << owner << " lacks its " << table
          << (outlifOfHeader ? "'s outlif" : "") << " on core " << core << " of FAP " << fap;
    }
  }
}

/// The statistics code of a FAP port's PinfoLlr entry, which selects the sniff profile of what the port samples.
constexpr std::string_view statCodeField = "defaultActionStatisticsCode";

/// The codes, before and after, of the members of each sampled LAG whose profile changed, by FAP, core and FAP port.
std::map<std::tuple<U64, U64, U64>, std::pair<U64, U64>> membersRecoded(TestSwitch& sw, const LagProfiles& before,
                                                                        const LagProfiles& after) {
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value lags = sw.read("sim/lag");
  std::map<std::tuple<U64, U64, U64>, std::pair<U64, U64>> recoded;
  for (const auto& [lag, code] : after.ofLag) {
    const auto was = before.ofLag.find(lag);
    const Qel::Value* members = lags.find("member");
    const Qel::Value* ports = members ? members->find(lag) : nullptr;
    if (was == before.ofLag.end() || was->second == code || !ports || !ports->isList()) {
      continue;
    }
    for (const Qel::Value& port : ports->items) {
      if (const auto at = fapPortOf(duveStatus, port.asText())) {
        const auto& [fap, core, fapPort] = *at;
        recoded.emplace(std::tuple{fap, core, fapPort}, std::pair{was->second, code});
      }
    }
  }
  return recoded;
}

/// Whether a member's PinfoLlr entry, or the agent's share of it, differs between the sides in its statistics code
/// alone, which moved from the LAG's profile before to its profile after.
bool recodedAlone(TestSwitch& sw, const std::map<std::tuple<U64, U64, U64>, std::pair<U64, U64>>& recoded,
                  const std::string& place, const std::string& was, const std::string& now) {
  if (const auto share = pinfoShareEntry(place)) {
    const auto& [table, fap, port, core] = *share;
    const auto codes = recoded.find({fap, core, port});
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
    const AsicUtils::AccessorClass* pinfo = AsicUtils::Catalogue::find("IppePinfoLlr");
    const auto field = chip && pinfo ? pinfo->field(chip->chipType(), statCodeField) : std::nullopt;
    if (table != "DuveMivoActionStat" || codes == recoded.end() || !field) {
      return false;
    }
    // A share holds its bits as the entry lays them out.
    const U64 offset = field.value().offset;
    const U64 mask = ((U64{1} << field.value().width) - 1) << offset;
    const U64 wasBits = std::stoull(was, nullptr, 16);
    const U64 nowBits = std::stoull(now, nullptr, 16);
    return (wasBits & mask) == codes->second.first << offset && (wasBits & ~mask) == (nowBits & ~mask) &&
           (nowBits & mask) == codes->second.second << offset;
  }
  const auto entry = namedEntry(sw, place);
  const auto codes = entry && entry->table == "IppePinfoLlr" && entry->array == 0
                         ? recoded.find({entry->fap, entry->instance, entry->index})
                         : recoded.end();
  return codes != recoded.end() && fieldOf(*entry, was, statCodeField) == codes->second.first &&
         withField(*entry, was, statCodeField, fmt::format("{:#x}", codes->second.second)) == now;
}

}  // namespace

void exceptLagProfilesChosenAnew(TestSwitch& sw, const LagProfiles& profilesBefore, HardwareSnapshot& before,
                                 HardwareSnapshot& after) {
  const LagProfiles profilesAfter = lagProfiles(sw);
  const std::map<U64, U64>& ownersBefore = profilesBefore.owner;
  const std::map<U64, U64>& ownersAfter = profilesAfter.owner;
  std::set<U64> chosenAnew;
  for (const auto* owners : {&ownersBefore, &ownersAfter}) {
    for (const auto& [profile, owner] : *owners) {
      const auto* other = owners == &ownersBefore ? &ownersAfter : &ownersBefore;
      const auto found = other->find(profile);
      if (found == other->end() || found->second != owner) {
        chosenAnew.insert(profile);
      }
    }
  }
  // A LAG may take another profile whose owner stays: the restart's LAGs come in another order than the run's.
  const auto recoded = membersRecoded(sw, profilesBefore, profilesAfter);
  if (chosenAnew.empty() && recoded.empty()) {
    return;
  }
  expectLagProfilesServed(sw, before, ownersBefore, "before the restart");
  expectLagProfilesServed(sw, after, ownersAfter, "after the restart");
  const HardwareSnapshot beforeAsWas = before;
  const HardwareSnapshot afterAsWas = after;
  leaveOutDiffering(before, after, [&](const std::string& place) {
    const auto was = beforeAsWas.find(place);
    const auto now = afterAsWas.find(place);
    if (!recoded.empty() && was != beforeAsWas.end() && now != afterAsWas.end() &&
        recodedAlone(sw, recoded, place, was->second, now->second)) {
      return true;
    }
    const auto row = accelProfileRow(sw, place);
    if (!row || !chosenAnew.contains(row->first)) {
      return false;
    }
    if (!ownersBefore.contains(row->first) || !ownersAfter.contains(row->first) || place.ends_with(outlifLeaf)) {
      // The profile came into use, or out of it; or its header names another owner's outlif.
      return true;
    }
    // A command that both sides hold for another owner differs in its destination alone.
    if (was == beforeAsWas.end() || now == afterAsWas.end()) {
      return false;
    }
    const std::optional<U64> destination = fieldOf(row->second, now->second, "destination");
    return row->second.table == "SnifActionTable" && destination &&
           withField(row->second, was->second, "destination", fmt::format("{:#x}", *destination)) == now->second;
  });
}

void exceptLagOwnersChosenElsewhere(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const std::string mapping = std::string(sflowPPMappingPath) + " > lagToFapMapping > ";
  const LagProfiles profiles = lagProfiles(sw);
  std::set<std::string> chosenElsewhere;
  for (auto at = run.lower_bound(mapping); at != run.end() && at->first.starts_with(mapping); ++at) {
    const auto there = cold.find(at->first);
    if (there != cold.end() && there->second != at->second) {
      chosenElsewhere.insert(at->first);
    }
  }
  if (chosenElsewhere.empty()) {
    return;
  }
  for (const std::string& place : chosenElsewhere) {
    const std::string lag = place.substr(mapping.size());
    const auto code = profiles.ofLag.find(lag);
    const auto owner = code != profiles.ofLag.end() ? profiles.owner.find(code->second) : profiles.owner.end();
    EXPECT_TRUE(owner != profiles.owner.end() && std::to_string(owner->second) == run.at(place))
        << "the accelerator publishes FAP " << run.at(place) << " as the owner of " << lag
        << "'s profile, which another FAP owns, or none";
    run.erase(place);
    cold.erase(place);
  }
  expectLagProfilesServed(sw, hardwareSnapshot(sw), profiles.owner,
                          "where a LAG's profile has another owner than a start gives it");
}

}  // namespace Faults
