#include "tests/faults/ChipDamage.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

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
  /// The accelerated sFlow profiles, with their core, that sample nothing there and for which the agent holds no
  /// command on the FAP.
  std::set<std::pair<U64, U64>> unheldIdleProfiles;
  /// The egress queue pairs of the FAP's Ethernet ports, each with its core, as the TM mapping gives them.
  std::set<std::pair<U64, U64>> portQueuePairs;
  /// The places of the FAP's ports, by core and FAP port.
  std::set<std::pair<U64, U64>> portPlaces;
  /// Whether the status knows a Jericho2 FAP: only then does a postcard client write its sniff profile, on every FAP.
  bool jericho2There = false;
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

/// The accelerated sFlow profiles of a set of `DamagedFap`, by core.
using SampleProfiles = std::set<std::pair<U64, U64>> DamagedFap::*;

template <SampleProfiles profiles>
bool isSampleOf(const DamagedFap& fap, U64 core, const SniffEntry& sniff) {
  return sniff.type == snifTypeSample && (fap.*profiles).contains({core, sniff.profile});
}
template <SampleProfiles profiles>
bool isSampleEntryOf(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return isSampleOf<profiles>(fap, key.instance, sniffOfArray(key));
}
template <SampleProfiles profiles>
bool isSampleHeaderOf(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return isSampleOf<profiles>(fap, key.instance, sniffOfHeader(key));
}
/// The statistics-code map sends each code to a sniff profile of type 2.
template <SampleProfiles profiles>
bool isSampleCodeOf(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value& entry) {
  const Qel::Value* profile = entry.find("statSamplingCommand");
  return profile && isSampleOf<profiles>(fap, key.instance,
                                         {snifTypeSample, profile->asUnsigned(std::numeric_limits<U64>::max())});
}
constexpr SampleProfiles unheldIdle = &DamagedFap::unheldIdleProfiles;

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
    // The mirror initialisation: the TX mirror actions, the mirror code map, the null and stacking profiles, the
    // sniff-to-mirror map and, on a Jericho2 FAP, the recycle channels of the queue pairs. A queue pair of no Ethernet
    // port of the FAP (a batch for a FAP that left, say, which a FAP that came under its id took) is led nowhere.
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
    // platform writes again from the shares. The rewrite writes every RX profile that the agent wrote on the FAP; a
    // place that no port holds, where it may have written nothing since the FAP came, mirrors nothing.
    {{239},
     {"IhpLlMirrorProfile", "IppePinfoLlr", "IppeLlrLlvp", "IppeFilteringActionProfiles"},
     {{{"IhpLlMirrorProfile"}, isRxProfileOfNoPlace}}},
    // The sniff action commands: their sampling probabilities, actions, system headers and statistics-code map, and
    // the TX mirror actions. Postcard telemetry's sniff profile is its client's, which writes it only while a Jericho2
    // FAP is there: one that an earlier choice of families left, with no client now (mode Jericho3) or no Jericho2 FAP
    // for it, has no rewrite. Nor has the command of an accelerated profile that an earlier agent wrote, which the
    // agent holds nothing of on the FAP: no rewrite writes it, its system header or its statistics codes again; its
    // sampling probability is the agent's, 0 on every such profile, and must come back so.
    {{253, 254},
     {"IhbSnifActProfile", "SnifActionTable", "SnifSysHeaderInfoTable", "IppdStatSampleCodeToCmd", "TxMirrorAction"},
     {// Postcard telemetry's sniff profile that an earlier choice of families left, where no client writes it now.
      {{"IhbSnifActProfile", "SnifActionTable"}, isUnwrittenSnoopEntry},
      {{"SnifSysHeaderInfoTable"}, isUnwrittenSnoopHeader},
      {{"SnifActionTable"}, isSampleEntryOf<unheldIdle>},
      {{"SnifSysHeaderInfoTable"}, isSampleHeaderOf<unheldIdle>},
      {{"IppdStatSampleCodeToCmd"}, isSampleCodeOf<unheldIdle>}}},
    {{238}, {"FwdActProfileTable"}},
    // Accelerated sFlow's egress-OAM counters.
    {{384, 385}, {"EgressOamLifDb"}},
    // Accelerated sFlow's ESEM entries, and TAP's MvGre mappings, which share the tables.
    {{386}, {"EsemSnmpSrcDb", "EsemSnmpDestDb"}},
};

/// The tables that hold an entry for every port, and the keys of a port's entries there: a start writes each, whatever
/// its value, so one that holds 0 is spoilt too.
std::vector<std::string> portEntryKeys(const DamagedFap& fap, const std::string& table) {
  std::vector<std::string> keys;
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

/// The bits of an entry of `table` that its spoil flips: every field's, so that each differs from what it held, ones
/// where it held zeros; in a table that the platform merges from the shared tables only the owners' bits of them.
ChipStoreImage spoiltBits(const AsicUtils::AccessorClass& table, Hardware::ChipType chipType,
                          const ChipStoreImage* owned) {
  ChipStoreImage bits(SchanAccel::schan_xmsg_user_::size);
  for (const AsicUtils::FieldInfo& field : table.fields(chipType)) {
    if (!field.readOnly) {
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
      result.push_back(
          {key, spoiltBits(*accessorClass, facts.chipType, bits == owned.end() ? nullptr : &bits->second)});
    }
  }
  return result;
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

/// The accelerated sFlow profiles of `fap` (with their core) that an earlier agent may have left: those that sample
/// nothing there, and for which the agent holds no command on the FAP or on every FAP. The agent holds a command only
/// for a profile whose destination is the Eventor port of a FAP whose engine runs: one without, as every profile of a
/// switch whose Jericho3 chips run no accelerated sFlow, writes nothing and clears only a command that it wrote.
std::set<std::pair<U64, U64>> unheldIdleProfiles(TestSwitch& sw, const Qel::Value& duveStatus, const std::string& fap,
                                                 std::optional<U64> fapId) {
  constexpr U64 allFaps = 2046;
  const auto number = [](const Qel::Value* value) {
    return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : std::numeric_limits<U64>::max();
  };
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* config = accel ? accel->find("sflowAccelResMgrConfig") : nullptr;
  const Qel::Value* profiles = config ? config->find("sflowProfile") : nullptr;
  const Qel::Value* running = config ? config->find("eventorStatus") : nullptr;
  const Qel::Value* portMap = duveStatus.find("portMap");
  // Whether the FAP that holds the system port `destination` runs its Eventor engine.
  const auto toRunningEngine = [&](U64 destination) {
    const Qel::Value* at = portMap ? portMap->find(std::to_string(destination)) : nullptr;
    const U64 engineFap = number(at ? at->find("fapId") : nullptr);
    return running && running->isList() && std::ranges::any_of(running->asList(), [&](const Qel::Value& fapOfEngine) {
             return number(&fapOfEngine) == engineFap;
           });
  };
  std::set<U64> held;
  for (const auto& [key, command] :
       profiles && profiles->isMap() ? profiles->asMap() : std::vector<Qel::Value::Member>{}) {
    // The statistics code, the profile and the FAP.
    U64 code = 0;
    U64 profile = 0;
    U64 heldOn = 0;
    const Qel::Value* destination = command.find("destinationId");
    if (std::sscanf(key.c_str(), "%" SCNu64 ",%" SCNu64 ",%" SCNu64, &code, &profile, &heldOn) == 3 &&
        (heldOn == allFaps || heldOn == fapId) &&
        toRunningEngine(number(destination ? destination->find("destination") : nullptr))) {
      held.insert(profile);
    }
  }
  std::set<std::pair<U64, U64>> sampling;
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/IhbSnifActProfile", fap)).members) {
    const ChipEntryKey at = chipEntryKey(key);
    const Qel::Value* probability = entry.find("samplingProbability");
    if (at.array == snifTypeSample && probability && probability->asUnsigned(std::numeric_limits<U64>::max()) != 0) {
      sampling.insert({at.instance, at.index});
    }
  }
  std::set<std::pair<U64, U64>> unheld;
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/SnifActionTable", fap)).members) {
    const ChipEntryKey at = chipEntryKey(key);
    if (at.array == snifTypeSample && at.index >= firstAccelProfile && at.index <= lastAccelProfile &&
        !held.contains(at.index) && !sampling.contains({at.instance, at.index})) {
      unheld.insert({at.instance, at.index});
    }
  }
  return unheld;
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
  facts.unheldIdleProfiles = unheldIdleProfiles(sw, duveStatus, fap, fapId);
  return facts;
}

}  // namespace

void damageReportedBlocks(TestSwitch& sw) {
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
    if (isReported(tcamBlock)) {
      sw.patch(fmt::format("{{sim/interrupt: {{corruptTcam: [{}]}}}}", fap));
    }
  }
}

std::string chipFaultPlayed(TestSwitch& sw, const ChipFault& fault) {
  std::vector<std::string> patch;
  if (fault.block == tcamBlock) {
    patch.push_back(fmt::format("{{sim/interrupt: {{corruptTcam: [{}]}}}}", fault.fap));
  } else if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().find(fault.fap)) {
    const DamagedFap facts = damagedFap(sw, sw.read("hardware/duve/system/status/duve"), fault.fap, chip->chipType());
    std::mt19937 draws(fault.draw);
    for (const BlockDamage& row : blockDamage) {
      if (std::ranges::find(row.blocks, fault.block) == row.blocks.end()) {
        continue;
      }
      for (const std::string& table : row.tables) {
        const std::vector<Spoil> candidates = spoils(sw, fault.fap, facts, table, {&row});
        if (!candidates.empty()) {
          const Spoil& one = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(draws)];
          patch.push_back("{" + spoilPatch(*chip, fault.fap, table, one) + "}");
        }
      }
    }
  }
  patch.push_back(chipFaultReport(fault));
  return fmt::format("{{patch: [{}]}}", fmt::join(patch, ", "));
}

}  // namespace Faults
