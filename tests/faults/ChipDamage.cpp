#include "tests/faults/ChipDamage.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "platform/duve/Bits.h"
#include "platform/duve/Catalogue.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/SchanMessage.h"
#include "sim/ChipView.h"
#include "sim/Chips.h"
#include "sim/SharedTables.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"

namespace Faults {
namespace {

using ChipStoreImage = Sim::ChipStore::Image;

/// A chip entry as `sim/chip` keys it: "instance,array,index". The instance of a per-core table is its core.
struct ChipEntryKey {
  U64 instance = 0;
  U64 array = 0;
  U64 index = 0;
};

ChipEntryKey chipEntryKey(const std::string& text) {
  ChipEntryKey key;
  std::sscanf(text.c_str(), "%" SCNu64 ",%" SCNu64 ",%" SCNu64, &key.instance, &key.array, &key.index);
  return key;
}

/// What the damage of one FAP needs to know of it beforehand, read from the chip and the Duve status.
struct DamagedFap {
  Hardware::ChipType chipType;
  std::optional<U64> fapId;
  /// The egress queue pairs of the FAP's Ethernet ports, each with its core, as the TM mapping gives them.
  std::set<std::pair<U64, U64>> portQueuePairs;
  /// The places of the FAP's ports, by core and FAP port.
  std::set<std::pair<U64, U64>> portPlaces;
  /// Whether the status knows a Jericho2 FAP: only then does a postcard client write its sniff profile, on every FAP.
  bool jericho2There = false;
  /// By table, the keys of the entries that the ports' entries lead to, whatever they hold, each on a core of the
  /// FAP's ports: the port's row of the port-info table; the statistics code that the row gives, code 0 of the mirror
  /// and snoop code maps, which a port gives that nothing mirrors or snoops, and the snoop code of the row's trap code
  /// where the row has a snoop strength; and the sniff profile, with its probability, action and system header, that
  /// each of those codes selects as the chip holds it now. A start leaves most of them 0, and they are the agent's all
  /// the same: a fault there copies the ports that nothing copies.
  std::map<std::string, std::set<std::string>> ledTo;
};

/// The sniff type and profile of a sniff table's entry.
struct SniffEntry {
  U64 type;
  U64 profile;
};

SniffEntry sniffOfArray(const ChipEntryKey& key) { return {key.array, key.index}; }
SniffEntry sniffOfHeader(const ChipEntryKey& key) {
  // Snoop, sample, mirror.
  return {std::array<U64, 3>{snifTypeSnoop, snifTypeSample, snifTypeMirror}.at(
              std::min<U64>(key.index / profilesPerSnifType, 2)),
          key.index % profilesPerSnifType};
}

using EntryTest = std::function<bool(const DamagedFap&, const ChipEntryKey&, const Qel::Value& entry)>;

/// The entries of `tables` that pass `entries`.
struct Entries {
  std::vector<std::string> tables;
  EntryTest entries;
};

/// Postcard telemetry's sniff profile, of the snoop type, where no postcard client writes it.
bool isUnwrittenSnoopEntry(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return !fap.jericho2There && sniffOfArray(key).type == snifTypeSnoop;
}
bool isUnwrittenSnoopHeader(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return !fap.jericho2There && sniffOfHeader(key).type == snifTypeSnoop;
}
/// Postcard telemetry's snoop code, the one code that leads to a snoop profile other than 0, where no postcard client
/// writes it.
bool isUnwrittenSnoopCode(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return !fap.jericho2There && key.index != 0;
}

bool isOfNoPort(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return !fap.portQueuePairs.contains({key.instance, key.index});
}

bool isOfNoPlace(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return !fap.portPlaces.contains({key.instance, key.index});
}

bool isRxProfileOfNoPlace(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  const std::optional<U64> port = rxProfilePort(fap.chipType, key.index);
  return port && !fap.portPlaces.contains({key.instance, *port});
}

/// The tables that the memory of each reported block holds, by what its rewrite names (the agent's, or the platform's
/// of what it merges from the shared tables), and what the rewrite leaves there, with why. The damage spoils every
/// owner's entries of the tables, but what is left, before it reports a parity error in every block, so that the
/// report shows that it repairs, not only that it leaves alone: the entries of an owner that a rewrite forgets, a new
/// one say, show until they are written again or named here. Every block is reported on every FAP, so whether a
/// rewrite serves the FAP of the report or every FAP, every FAP gets all of it. Block 338 is the TCAM: all its keys and
/// actions go, as `corruptTcam` takes them, and the agent holds every entry that it wrote there in the shadow.
///
/// Each entry of `left` is one reason, on a line of its own: those that say "until" name a rewrite that leaves what a
/// user then meets, and go when that rewrite writes it.
struct BlockDamage {
  std::vector<int> blocks;
  std::vector<std::string> tables;
  std::vector<Entries> left;
};

const std::vector<BlockDamage> blockDamage{
    // The mirror initialisation: the TX mirror actions, the mirror code map with its code 0, the null and stacking
    // profiles, the sniff-to-mirror map and, on a Jericho2 FAP, the recycle channels of the queue pairs. A queue pair
    // of
    // no Ethernet port of the FAP (a batch for a FAP that left, say, which a FAP that came under its id took) is led
    // nowhere.
    {{137},
     {"TxMirrorAction", "IppdMirrorCodeToCmd", "CfgMirrorActionNullProfile", "CfgMapSniffToMirrorAction",
      "CfgStackMirrorActionProfile", "CfgMapStackActionProfileIdx", "MirrQpToChannelMap"},
     {{{"MirrQpToChannelMap"}, isOfNoPort}}},
    // TAP's and mirroring's egress port profiles and PPH fields, which the platform writes again from the shares.
    {{144}, {"EtppaPerPortTable", "EtppaPrpPortAttributes", "Gen5EtppaOutPerPortTable", "EtppaPphBaseFieldsCg2"}},
    // The TX mirror profiles of the ports, with the FAP's TX profile map, and the GRE protocol map that the platform
    // writes again from its share. The rewrite writes every TX profile and the map that the agent wrote on the FAP; a
    // place that no port holds, where it may have written nothing since the FAP came, leads nothing.
    {{145},
     {"TxLlMirrorProfile", "TxMirrorProfileMapping", "EgressProtocolMap"},
     {{{"TxLlMirrorProfile"}, isOfNoPlace}}},
    // The RX mirror profiles of the ports, and the port-info rows, LLVP profiles and filtering strengths that the
    // platform writes again from the shares: every port's row, also one that no share holds. The rewrite writes every
    // RX profile that the agent wrote on the FAP; a place that no port holds, where it may have written nothing since
    // the FAP came, mirrors nothing.
    {{239},
     {"IhpLlMirrorProfile", "IppePinfoLlr", "IppeLlrLlvp", "IppeFilteringActionProfiles"},
     {{{"IhpLlMirrorProfile"}, isRxProfileOfNoPlace}}},
    // The sniff action commands: their sampling probabilities, actions, system headers and statistics-code map, the
    // snoop code map, and the TX mirror actions; with them code 0 of the two code maps and profile 0 of each type.
    // Postcard telemetry's sniff profile and snoop code are its client's, which writes them only while a Jericho2 FAP
    // is there: those that an earlier choice of families left, with no client now (mode Jericho3) or no Jericho2 FAP
    // for it, have no rewrite. An accelerated profile that holds no command of the agent's on the FAP, one that an
    // earlier agent wrote say, comes back blank, its sampling probability 0 with the rest, as a start leaves it.
    {{253, 254},
     {"IhbSnifActProfile", "SnifActionTable", "SnifSysHeaderInfoTable", "IppdStatSampleCodeToCmd", "SnoopCodeToCmd",
      "TxMirrorAction"},
     {// Postcard telemetry's sniff profile that an earlier choice of families left, where no client writes it now.
      {{"IhbSnifActProfile", "SnifActionTable"}, isUnwrittenSnoopEntry},
      {{"SnifSysHeaderInfoTable"}, isUnwrittenSnoopHeader},
      {{"SnoopCodeToCmd"}, isUnwrittenSnoopCode}}},
    {{238}, {"FwdActProfileTable"}},
    // Accelerated sFlow's egress-OAM counters.
    {{384, 385}, {"EgressOamLifDb"}},
    // Accelerated sFlow's ESEM entries, and TAP's MvGre mappings, which share the tables.
    {{386}, {"EsemSnmpSrcDb", "EsemSnmpDestDb"}},
};

/// The entries that the ports lead to, whatever they hold: each port's TX and RX profiles, which a start writes, and
/// the entries of `DamagedFap::ledTo`. So one that holds 0 is spoilt too.
std::vector<std::string> portEntryKeys(const DamagedFap& fap, const std::string& table) {
  const auto ledTo = fap.ledTo.find(table);
  std::vector<std::string> keys;
  if (ledTo != fap.ledTo.end()) {
    keys.assign(ledTo->second.begin(), ledTo->second.end());
  }
  for (const auto& [core, port] : fap.portPlaces) {
    if (table == "TxLlMirrorProfile") {
      keys.push_back(fmt::format("{},0,{}", core, port));
    } else if (table == "IhpLlMirrorProfile") {
      for (const U64 entry : rxProfileEntries(fap.chipType, port)) {
        keys.push_back(fmt::format("{},0,{}", core, entry));
      }
    }
  }
  return keys;
}

/// The field of a port's row of the port-info table that leads on, to the statistical-sample code map: where no share
/// holds the row, the damage spoils that field alone, as it is the only one that the port's entries name.
constexpr std::string_view portRowLead = "defaultActionStatisticsCode";

/// The bits of an entry of `table` that its spoil flips: every field's, or the one field `only`, so that each differs
/// from what it held, ones where it held zeros; in a table that the platform merges from the shared tables only the
/// owners' bits of them.
ChipStoreImage spoiltBits(const AsicUtils::AccessorClass& table, Hardware::ChipType chipType,
                          const ChipStoreImage* owned, std::optional<std::string_view> only = std::nullopt) {
  ChipStoreImage bits(SchanAccel::schan_xmsg_user_::size);
  for (const AsicUtils::FieldInfo& field : table.fields(chipType)) {
    if (!field.readOnly && (!only || field.name == *only)) {
      Detail::setBits(bits.data(), static_cast<int>(bits.size()), field.width, field.offset);
    }
  }
  for (std::size_t byte = 0; owned && byte < bits.size(); ++byte) {
    bits[byte] &= byte < owned->size() ? (*owned)[byte] : U8{0};
  }
  return bits;
}

/// One entry to spoil, by its key as `sim/chip` has it, with the bits that the spoil flips.
struct Spoil {
  std::string key;
  ChipStoreImage bits;
};

/// Whether `row` leaves the entry of `table` on purpose.
bool leaves(const BlockDamage& row, const std::string& table, const DamagedFap& fap, const ChipEntryKey& key,
            const Qel::Value& entry) {
  return std::ranges::any_of(row.left, [&](const Entries& left) {
    return std::ranges::find(left.tables, table) != left.tables.end() && left.entries(fap, key, entry);
  });
}

/// The entries of `table` that the FAP's chip holds for some owner, but those that every one of `rows` leaves: every
/// entry that is not zero, every port's entries, and in a table that the platform merges from the shared tables every
/// entry that an owner holds.
std::vector<Spoil> spoils(TestSwitch& sw, const std::string& fap, const DamagedFap& facts, const std::string& table,
                          const std::vector<const BlockDamage*>& rows) {
  const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(table);
  if (!accessorClass || accessorClass->fields(facts.chipType).empty() || !facts.fapId) {
    return {};
  }
  const Qel::Value held = sw.read(fmt::format("sim/chip/{}/{}", fap, table));
  std::map<std::string, Qel::Value> entries;
  for (const auto& [key, entry] : held.members) {
    entries.emplace(key, entry);
  }
  const std::optional<std::map<Hardware::EntryKey, ChipStoreImage>> shared =
      sw.peer<Sim::SharedTables>().ownedBits(Hardware::Duve::FapId(*facts.fapId), table);
  std::map<std::string, ChipStoreImage> owned;
  if (shared) {
    entries.clear();
    for (const auto& [key, bits] : *shared) {
      const std::string text = fmt::format("{},{},{}", key.instance, key.arrayIndex, key.index);
      const Qel::Value* entry = held.find(text);
      entries.emplace(text, entry ? *entry : Qel::Value::map());
      owned.emplace(text, bits);
    }
  }
  for (const std::string& key : portEntryKeys(facts, table)) {
    entries.try_emplace(key, Qel::Value::map());
  }
  std::vector<Spoil> result;
  for (const auto& [key, entry] : entries) {
    const ChipEntryKey at = chipEntryKey(key);
    if (!std::ranges::all_of(rows, [&](const BlockDamage* row) { return leaves(*row, table, facts, at, entry); })) {
      const auto bits = owned.find(key);
      // A port's row of a shared table that no share holds: only what leads on from it is the agent's.
      const bool unheldRow = shared && bits == owned.end();
      result.push_back({key, spoiltBits(*accessorClass, facts.chipType, bits == owned.end() ? nullptr : &bits->second,
                                        unheldRow ? std::optional(portRowLead) : std::nullopt)});
    }
  }
  return result;
}

/// Of `candidates`, a table's spoils, those of the entries that the ports of `core` lead to (`portEntryKeys`).
std::vector<Spoil> ledToOnCore(const DamagedFap& fap, const std::string& table, const std::vector<Spoil>& candidates,
                               U64 core) {
  // A table that the chip lacks has no spoils, and no entries that its ports lead to.
  if (candidates.empty()) {
    return {};
  }
  const std::vector<std::string> ledTo = portEntryKeys(fap, table);
  std::vector<Spoil> met;
  std::ranges::copy_if(candidates, std::back_inserter(met), [&](const Spoil& spoil) {
    return chipEntryKey(spoil.key).instance == core && std::ranges::find(ledTo, spoil.key) != ledTo.end();
  });
  return met;
}

/// The entry of `spoil` in the chip, as the spoil leaves it; none for an exact-match entry, which the spoil takes out.
std::optional<ChipStoreImage> spoiltImage(const Sim::ChipStore& chip, const AsicUtils::AccessorClass& table,
                                          const Spoil& spoil, std::optional<Sim::ChipStore::Location>& location) {
  const ChipEntryKey key = chipEntryKey(spoil.key);
  location = table.isExactMatch() ? std::nullopt
                                  : Sim::chipEntryLocation(table, chip.chipType(), static_cast<U16>(key.instance),
                                                           static_cast<U32>(key.array), key.index);
  if (!location) {
    return std::nullopt;
  }
  ChipStoreImage image = chip.read(*location, spoil.bits.size());
  std::ranges::transform(image, spoil.bits, image.begin(), std::bit_xor<>());
  return image;
}

/// Writes the spoils into the chip.
void spoilInChip(Sim::ChipStore& chip, const std::string& table, const std::vector<Spoil>& spoils) {
  const AsicUtils::AccessorClass& accessorClass = *AsicUtils::Catalogue::find(table);
  for (const Spoil& spoil : spoils) {
    std::optional<Sim::ChipStore::Location> location;
    if (const std::optional<ChipStoreImage> image = spoiltImage(chip, accessorClass, spoil, location)) {
      chip.write(*location, *image);
    } else if (accessorClass.isExactMatch()) {
      const ChipEntryKey key = chipEntryKey(spoil.key);
      chip.exactMatch().erase({.layout = table, .physicalTable = static_cast<U32>(key.array), .key = key.index});
    }
  }
}

/// The patch of `sim/chip` that writes the spoil, each field as the spoil leaves it; `null` for an exact-match entry.
std::string spoilPatch(const Sim::ChipStore& chip, const std::string& fap, const std::string& table,
                       const Spoil& spoil) {
  const AsicUtils::AccessorClass& accessorClass = *AsicUtils::Catalogue::find(table);
  std::optional<Sim::ChipStore::Location> location;
  const std::optional<ChipStoreImage> image = spoiltImage(chip, accessorClass, spoil, location);
  std::string change;
  for (const AsicUtils::FieldInfo& field :
       image ? accessorClass.fields(chip.chipType()) : std::vector<AsicUtils::FieldInfo>{}) {
    const Raw1024 bits = field.decode(*image);
    if (!field.readOnly) {
      change += fmt::format("{}{}: {}", change.empty() ? "" : ", ", field.name,
                            field.width > 64 ? bits.stringValue() : std::to_string(bits.bits(0, 64)));
    }
  }
  return fmt::format("sim/chip/{}/{}: {{\"{}\": {}}}", fap, table, spoil.key, image ? "{" + change + "}" : "null");
}

bool isReported(int block) { return std::ranges::find(chipBlocks, block) != chipBlocks.end(); }

/// The blocks whose tables the views of the chips read: the mirror code map, the TX profiles and their map, the RX
/// profiles and port-info rows, and the sniff tables with the statistical-sample code map.
const std::set<int> viewedBlocks{137, 145, 239, 253, 254};

/// A port's TX mirror profile at VLAN index 0: the low 3 bits of its profiles.
constexpr U64 txProfileAtFirstIndex = 0x7;

/// The entries that the FAP's ports lead to: see `DamagedFap::ledTo`.
std::map<std::string, std::set<std::string>> entriesLedTo(TestSwitch& sw, const std::string& fap,
                                                          const DamagedFap& facts) {
  // A table that the chip lacks, as mode Jericho's chip lacks mirroring's, holds nothing.
  const auto holds = [&](std::string_view table) {
    const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(std::string(table));
    return accessorClass && !accessorClass->fields(facts.chipType).empty();
  };
  const auto read = [&](std::string_view table) {
    return holds(table) ? sw.read(fmt::format("sim/chip/{}/{}", fap, table)) : Qel::Value::map();
  };
  // A field of an entry as the chip holds it: 0 where the entry is not listed, as every entry that holds 0.
  const auto field = [](const Qel::Value& table, const std::string& key, std::string_view name) {
    const Qel::Value* entry = table.find(key);
    const Qel::Value* value = entry ? entry->find(std::string(name)) : nullptr;
    return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : U64{0};
  };
  const Qel::Value rows = read("IppePinfoLlr");
  const Qel::Value statCodes = read("IppdStatSampleCodeToCmd");
  const Qel::Value mirrorCodes = read("IppdMirrorCodeToCmd");
  const Qel::Value snoopCodes = read("SnoopCodeToCmd");
  const Qel::Value rxProfiles = read("IhpLlMirrorProfile");
  const Qel::Value txProfiles = read("TxLlMirrorProfile");
  const Qel::Value txProfileMap = read("TxMirrorProfileMapping");
  std::map<std::string, std::set<std::string>> ledTo;
  // A code of a map, and the profile of `type` that the chip's entry of it selects.
  const auto code = [&](std::string_view map, const Qel::Value& held, std::string_view command, U64 core, U64 number,
                        U64 type) {
    const std::string key = fmt::format("{},0,{}", core, number);
    ledTo[std::string(map)].insert(key);
    const U64 profile = field(held, key, command);
    ledTo["IhbSnifActProfile"].insert(fmt::format("{},{},{}", core, type, profile));
    ledTo["SnifActionTable"].insert(fmt::format("{},{},{}", core, type, profile));
    // The system headers keep the snoop profiles, then the sample profiles, then the mirror profiles.
    const U64 block = type == snifTypeSnoop ? 0 : type == snifTypeSample ? 1 : 2;
    ledTo["SnifSysHeaderInfoTable"].insert(fmt::format("{},0,{}", core, block * profilesPerSnifType + profile));
  };
  for (const auto& [core, port] : facts.portPlaces) {
    const std::string row = fmt::format("{},0,{}", core, port);
    ledTo["IppePinfoLlr"].insert(row);
    code("IppdStatSampleCodeToCmd", statCodes, "statSamplingCommand", core,
         field(rows, row, "defaultActionStatisticsCode"), snifTypeSample);
    code("IppdMirrorCodeToCmd", mirrorCodes, "mirrorCommand", core, 0, snifTypeMirror);
    // The mirror codes of the port's RX profile and of its TX profile's slot of the TX profile map, at VLAN index 0.
    if (const std::vector<U64> entries =
            holds("IhpLlMirrorProfile") ? rxProfileEntries(facts.chipType, port) : std::vector<U64>{};
        !entries.empty()) {
      code("IppdMirrorCodeToCmd", mirrorCodes, "mirrorCommand", core,
           field(rxProfiles, fmt::format("{},0,{}", core, entries[0]), "llMirrorProfile"), snifTypeMirror);
    }
    const std::string txProfileMapKey = fmt::format("{},0,0", core);
    ledTo["TxMirrorProfileMapping"].insert(txProfileMapKey);
    code("IppdMirrorCodeToCmd", mirrorCodes, "mirrorCommand", core,
         field(txProfileMap, txProfileMapKey,
               fmt::format("txMirProfile{}", field(txProfiles, row, "outPortMirrorProfile") & txProfileAtFirstIndex)),
         snifTypeMirror);
    code("SnoopCodeToCmd", snoopCodes, "snoopCommand", core, 0, snifTypeSnoop);
    // A row that snoops snoops by its trap code.
    if (field(rows, row, "defaultActionProfileSnp") != 0) {
      code("SnoopCodeToCmd", snoopCodes, "snoopCommand", core, field(rows, row, "defaultCpuTrapCode"), snifTypeSnoop);
    }
  }
  return ledTo;
}

/// What the damage of a FAP needs to know: see `DamagedFap`.
DamagedFap damagedFap(TestSwitch& sw, const Qel::Value& duveStatus, const std::string& fap,
                      Hardware::ChipType chipType) {
  const auto members = [](const Qel::Value* value) {
    return value && value->isMap() ? value->asMap() : std::vector<Qel::Value::Member>{};
  };
  const auto number = [](const Qel::Value& value) { return value.asUnsigned(std::numeric_limits<U64>::max()); };
  DamagedFap facts{.chipType = chipType};
  std::optional<U64>& fapId = facts.fapId;
  for (const auto& [id, name] : members(duveStatus.find("fapName"))) {
    fapId = name.asText() == fap ? std::optional<U64>(std::stoull(id)) : fapId;
  }
  const Qel::Value tmMapping = sw.read("hardware/duve/tm/mapping");
  const Qel::Value* portTmMap = tmMapping.find("portTmMap");
  // Where the status puts a system port on this FAP, in its port map or its core map; null elsewhere.
  const auto onFap = [&](std::string_view map, const Qel::Value& systemPort) -> const Qel::Value* {
    const Qel::Value* places = duveStatus.find(map);
    const Qel::Value* at = places ? places->find(systemPort.stringValue()) : nullptr;
    const Qel::Value* atFap = at ? at->find("fapId") : nullptr;
    return atFap && number(*atFap) == fapId ? at : nullptr;
  };
  for (const auto& [intf, systemPort] : members(duveStatus.find("systemPhyPortId"))) {
    if (const Qel::Value* at = onFap("portMap", systemPort)) {
      facts.portPlaces.insert({number(*at->find("core")), number(*at->find("fapPortId"))});
    }
    const Qel::Value* at = onFap("coreMap", systemPort);
    const Qel::Value* tm = portTmMap ? portTmMap->find(systemPort.stringValue()) : nullptr;
    if (!intf.starts_with("Ethernet") || !at || !tm) {
      continue;
    }
    const U64 base = number(*tm->find("baseQPair"));
    for (U64 pair = base; pair < base + number(*tm->find("numQPairs")); ++pair) {
      facts.portQueuePairs.insert({number(*at->find("core")), pair});
    }
  }
  facts.jericho2There = std::ranges::any_of(members(duveStatus.find("fapRevMajor")), [&](const auto& revision) {
    return number(revision.second) == Hardware::Duve::fapTypeJericho2;
  });
  facts.ledTo = entriesLedTo(sw, fap, facts);
  return facts;
}

/// The first session's TX profile, and the second's, which the spoil of a place of no port writes at VLAN index 0,
/// with none at the other indexes: the session's profile where the place holds another, so that the chip sends the
/// place's copies as that session's.
constexpr U64 spoiltTxProfile = 1;
constexpr U64 otherSpoiltTxProfile = 2;
constexpr U64 txProfileMask = 0x7;
constexpr U64 noTxProfileAtAnyIndex = 0xFFFFFF;
/// The places of a core that the answers read.
constexpr U64 placesRead = 256;

/// Spoils the RX and TX mirror profiles at VLAN index 0 of the places of the FAP that no port holds, where the tables'
/// blocks are reported: ones across the RX profile (another profile where it holds those), and a session's TX profile
/// at VLAN index 0 with none at the others. Those of each core that lie before its last Ethernet port, which a source
/// may be, are the places whose entries could hide a source from a decoder that stops at one: those after it are left,
/// which keeps the chips' entries few.
void spoilPlacesOfNoPort(TestSwitch& sw, Sim::ChipStore& chip, const std::string& fap, const DamagedFap& facts,
                         const Qel::Value& duveStatus,
                         const std::map<std::string, std::vector<const BlockDamage*>>& holders,
                         std::vector<SpoiltPlace>& spoilt) {
  const Qel::Value* cores = duveStatus.find("numCores");
  const Qel::Value* count = cores && facts.fapId ? cores->find(std::to_string(*facts.fapId)) : nullptr;
  for (const auto& [table, fieldName] :
       {std::pair{"TxLlMirrorProfile", "outPortMirrorProfile"}, std::pair{"IhpLlMirrorProfile", "llMirrorProfile"}}) {
    const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(table);
    const std::optional<AsicUtils::FieldInfo> field =
        accessorClass ? accessorClass->field(facts.chipType, fieldName) : std::nullopt;
    if (!count || !field || !holders.contains(table)) {
      continue;
    }
    const Qel::Value held = sw.read(fmt::format("sim/chip/{}/{}", fap, table));
    std::map<U64, U64> lastSource;
    const Qel::Value* intfs = duveStatus.find("portMapToIntfId");
    for (const auto& [place, intf] : intfs && intfs->isMap() ? intfs->asMap() : std::vector<Qel::Value::Member>{}) {
      unsigned id = 0;
      unsigned port = 0;
      unsigned core = 0;
      if (std::sscanf(place.c_str(), "%u,%u,%u", &id, &port, &core) == 3 && id == facts.fapId &&
          intf.asText().starts_with("Ethernet")) {
        lastSource[core] = std::max<U64>(lastSource[core], port);
      }
    }
    std::vector<Spoil> spoils;
    for (U64 core = 0; core < count->asUnsigned(std::numeric_limits<U8>::max()); ++core) {
      for (U64 port = 0; lastSource.contains(core) && port < std::min(lastSource[core], placesRead); ++port) {
        const std::vector<U64> entries = rxProfileEntries(facts.chipType, port);
        const U64 index = table == std::string_view("TxLlMirrorProfile") ? port
                          : entries.empty()                              ? placesRead
                                                                         : entries[0];
        if (facts.portPlaces.contains({core, port}) || index == placesRead) {
          continue;
        }
        const std::string key = fmt::format("{},0,{}", core, index);
        const Qel::Value* entry = held.find(key);
        const Qel::Value* value = entry ? entry->find(fieldName) : nullptr;
        const U64 was = value ? value->asUnsigned(std::numeric_limits<U64>::max()) : 0;
        const U64 ones = (U64{1} << field->width) - 1;
        const U64 now = table == std::string_view("IhpLlMirrorProfile") ? (was == ones ? ones - 1 : ones)
                        : (was & txProfileMask) == spoiltTxProfile
                            ? (noTxProfileAtAnyIndex & ~txProfileMask) | otherSpoiltTxProfile
                            : (noTxProfileAtAnyIndex & ~txProfileMask) | spoiltTxProfile;
        ChipStoreImage bits(SchanAccel::schan_xmsg_user_::size);
        Raw1024 flip;
        flip.bitsIs(0, field->width, was ^ now);
        field->encode(bits, flip);
        spoils.push_back({key, bits});
        spoilt.push_back(
            {.fap = fap, .core = core, .fapPort = port, .table = table, .key = key, .field = fieldName, .value = now});
      }
    }
    spoilInChip(chip, table, spoils);
  }
}

}  // namespace

std::vector<SpoiltPlace> damageReportedBlocks(TestSwitch& sw) {
  std::vector<SpoiltPlace> spoilt;
  // The rows of the reported blocks that hold each table. A table that two rewrites write keeps only what both leave.
  std::map<std::string, std::vector<const BlockDamage*>> holders;
  for (const BlockDamage& row : blockDamage) {
    if (std::ranges::any_of(row.blocks, isReported)) {
      for (const std::string& table : row.tables) {
        holders[table].push_back(&row);
      }
    }
  }
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value switchKnobs = sw.read("sim/switch");
  const Qel::Value* faps = switchKnobs.find("fap");
  for (const auto& [fap, knobs] : faps && faps->isMap() ? faps->asMap() : std::vector<Qel::Value::Member>{}) {
    // A FAP of the knobs whose chip has not come, or has gone, has nothing to damage.
    if (!sw.peer<Sim::Chips>().find(fap)) {
      continue;
    }
    Sim::ChipStore& chip = sw.peer<Sim::Chips>().named(fap);
    const DamagedFap facts = damagedFap(sw, duveStatus, fap, chip.chipType());
    // Written into the chip at once: a patch of every entry's fields would cost more than the rest of the damage.
    for (const auto& [table, rows] : holders) {
      spoilInChip(chip, table, spoils(sw, fap, facts, table, rows));
    }
    spoilPlacesOfNoPort(sw, chip, fap, facts, duveStatus, holders, spoilt);
    if (isReported(tcamBlock)) {
      sw.patch(fmt::format("{{sim/interrupt: {{corruptTcam: [{}]}}}}", fap));
    }
  }
  return spoilt;
}

void spoilViewedBlocksInTurn(TestSwitch& sw, const std::function<void(int block)>& check) {
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* names = duveStatus.find("fapName");
  std::map<std::string, DamagedFap> faps;
  for (const auto& [id, name] : names && names->isMap() ? names->asMap() : std::vector<Qel::Value::Member>{}) {
    if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().find(name.asText())) {
      faps.emplace(name.asText(), damagedFap(sw, duveStatus, name.asText(), chip->chipType()));
    }
  }
  for (const BlockDamage& row : blockDamage) {
    if (std::ranges::none_of(row.blocks, [](int block) { return viewedBlocks.contains(block); })) {
      continue;
    }
    std::vector<std::tuple<Sim::ChipStore*, std::string, std::vector<Spoil>>> written;
    for (const auto& [fap, facts] : faps) {
      Sim::ChipStore& chip = sw.peer<Sim::Chips>().named(fap);
      std::set<U64> cores;
      for (const auto& [core, port] : facts.portPlaces) {
        if (core != 0) {
          cores.insert(core);
        }
      }
      for (const std::string& table : row.tables) {
        const std::vector<Spoil> candidates = spoils(sw, fap, facts, table, {&row});
        std::vector<Spoil> met;
        for (const U64 core : cores) {
          const std::vector<Spoil> onCore = ledToOnCore(facts, table, candidates, core);
          met.insert(met.end(), onCore.begin(), onCore.end());
        }
        spoilInChip(chip, table, met);
        written.emplace_back(&chip, table, std::move(met));
      }
    }
    check(row.blocks.front());
    // The same bits flipped again give back what the chips held.
    for (const auto& [chip, table, met] : written) {
      spoilInChip(*chip, table, met);
    }
  }
}

ChipFaultPlay chipFaultPlayed(TestSwitch& sw, const ChipFault& fault) {
  std::vector<std::string> patch;
  if (fault.block == tcamBlock) {
    patch.push_back(fmt::format("{{sim/interrupt: {{corruptTcam: [{}]}}}}", fault.fap));
  } else if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().find(fault.fap)) {
    const DamagedFap facts = damagedFap(sw, sw.read("hardware/duve/system/status/duve"), fault.fap, chip->chipType());
    std::mt19937 draws(fault.draw);
    // The core whose ports' entries the fault spoils: one that holds a port, where one does.
    std::vector<U64> cores;
    for (const auto& [core, port] : facts.portPlaces) {
      if (std::ranges::find(cores, core) == cores.end()) {
        cores.push_back(core);
      }
    }
    // No entry has the last instance; a FAP with no port has no core whose ports lead anywhere.
    const U64 core = cores.empty() ? std::numeric_limits<U64>::max()
                                   : cores[std::uniform_int_distribution<std::size_t>(0, cores.size() - 1)(draws)];
    for (const BlockDamage& row : blockDamage) {
      if (std::ranges::find(row.blocks, fault.block) == row.blocks.end()) {
        continue;
      }
      for (const std::string& table : row.tables) {
        const std::vector<Spoil> candidates = spoils(sw, fault.fap, facts, table, {&row});
        // Every entry that the ports of the core lead to, what a user meets of the chip there, through the views too;
        // where the table holds none, one entry of those that it holds.
        std::vector<Spoil> met = ledToOnCore(facts, table, candidates, core);
        if (met.empty() && !candidates.empty()) {
          met.push_back(candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(draws)]);
        }
        for (const Spoil& one : met) {
          patch.push_back("{" + spoilPatch(*chip, fault.fap, table, one) + "}");
        }
      }
    }
  }
  return {.spoil = std::move(patch), .report = chipFaultReport(fault)};
}

std::string ChipFaultPlay::spoilStep() const {
  return spoil.empty() ? "{wait: 0}" : fmt::format("{{patch: [{}]}}", fmt::join(spoil, ", "));
}

std::string ChipFaultPlay::reportStep() const { return fmt::format("{{patch: {}}}", report); }

std::string ChipFaultPlay::wholeStep() const {
  return spoil.empty() ? reportStep() : fmt::format("{{patch: [{}, {}]}}", fmt::join(spoil, ", "), report);
}

}  // namespace Faults
