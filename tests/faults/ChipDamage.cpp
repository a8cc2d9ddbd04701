#include "tests/faults/ChipDamage.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>

#include "platform/duve/Catalogue.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/tcam/TcamFormat.h"
#include "sim/Chips.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HardwareSnapshot.h"

namespace Faults {
namespace {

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

/// What the damage of one FAP needs to know of it beforehand: the chip, and what the configuration, the Duve status
/// and the TM mapping say that the rewrites hold.
struct DamagedFap {
  Hardware::ChipType chipType;
  /// Whether the FAP is of the family that mirroring and sampling manage: Jericho3 while one of its FAPs is present,
  /// else Jericho2. A FAP of the other family keeps what they wrote there under an earlier choice, which no rewrite
  /// writes again.
  bool managedFamily = false;
  /// The ports that the configuration has sessions source in each direction by their own port mirror profiles (not
  /// through an ACL), on their own or through their LAG, as core and FAP port; and the cores of the TX-sourced ones.
  std::set<std::pair<U64, U64>> rxSourcedPorts;
  std::set<std::pair<U64, U64>> txSourcedPorts;
  std::set<U64> txSourcedCores;
  /// The mirror profiles of the configured sessions, and the profiles of their GRE copies.
  std::set<U64> sessionProfiles;
  /// The mirror profiles whose sniff action drops, with their core.
  std::set<std::pair<U64, U64>> droppingProfiles;
  /// The accelerated sFlow profiles whose sniff action holds the null command, with their core.
  std::set<std::pair<U64, U64>> nullSampleProfiles;
  /// The egress queue pairs of the FAP's Ethernet ports, each with its core.
  std::set<std::pair<U64, U64>> portQueuePairs;
};

/// Which entries of a table a rewrite writes again; null for every entry.
using RepairedEntries = std::function<bool(const DamagedFap&, const ChipEntryKey&, const Qel::Value& entry)>;

struct RepairedTable {
  std::string table;
  RepairedEntries entries;
};

/// Sniff type 1 is mirroring's, type 2 that of sFlow, mirror-on-drop and CLB, whose sniff action commands the rewrite
/// of blocks 253 and 254 writes again. Type 0, the snoop commands, belongs to postcard telemetry's sniff profile,
/// which no parity report rewrites. The sniff action table and the sampling probabilities keep the type as their
/// array, the system headers the types' 32 profiles one after another: snoop, sample, mirror.
constexpr U64 snifTypeMirror = 1;
constexpr U64 snifTypeSample = 2;
constexpr U64 profilesPerSnifType = 32;
/// Accelerated sFlow's profiles of type 2. One that holds the null command (the destination none, all ones like the
/// drop action's) has no command: the null command is written when the profile loses its Eventor destination, or by a
/// start that clears what a run which stopped while no agent ran may have left, and is kept nowhere, so no rewrite
/// writes it, its system header or the statistics codes that map to it again. A profile that has a command sends to
/// its Eventor port.
constexpr U64 firstAccelProfile = 2;
constexpr U64 lastAccelProfile = 18;
/// Mirroring writes its profiles 1 to 14 again whether sessions hold them or not, and the GRE copy of each, the drop
/// action for those that none holds; profile 15, session 14's, only while its session holds it, and so its GRE copy. A
/// profile that none holds and no rewrite covers keeps what it last held: the drop action that a removal wrote, or
/// the action of a session removed while the agent was down.
constexpr U64 lastProfileAlwaysRewritten = 14;
/// A session's GRE copy takes the profile that many above the session's.
constexpr U64 greCopyProfiles = 16;

bool isRepairedSniffEntry(const DamagedFap& fap, U64 core, U64 type, U64 profile) {
  const U64 session = profile > greCopyProfiles ? profile - greCopyProfiles : profile;
  return (type == snifTypeSample && !fap.nullSampleProfiles.contains({core, profile})) ||
         (type == snifTypeMirror &&
          (session <= lastProfileAlwaysRewritten ||
           (fap.sessionProfiles.contains(profile) && !fap.droppingProfiles.contains({core, profile}))));
}

bool isRepairedSniffType(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return isRepairedSniffEntry(fap, key.instance, key.array, key.index);
}

/// The drop action's destination is all ones, as is the null command's.
bool isDropAction(const DamagedFap& fap, const ChipEntryKey&, const Qel::Value& entry) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("SnifActionTable");
  const auto field = table ? table->field(fap.chipType, "destination") : std::nullopt;
  const Qel::Value* destination = entry.find("destination");
  return field && destination &&
         destination->asUnsigned(std::numeric_limits<U64>::max()) == (U64{1} << field->width) - 1;
}

/// The statistics-code map sends each code to a sniff profile of type 2.
bool isRepairedSampleCode(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value& entry) {
  const Qel::Value* profile = entry.find("statSamplingCommand");
  return !profile ||
         isRepairedSniffEntry(fap, key.instance, snifTypeSample, profile->asUnsigned(std::numeric_limits<U64>::max()));
}

bool isRepairedSniffSystemHeader(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  // Snoop, sample, mirror.
  const U64 type =
      std::array<U64, 3>{0, snifTypeSample, snifTypeMirror}.at(std::min<U64>(key.index / profilesPerSnifType, 2));
  return isRepairedSniffEntry(fap, key.instance, type, key.index % profilesPerSnifType);
}

/// The mirror initialisation maps the queue pairs of each Ethernet port of the FAP to the port's recycle channel. A
/// queue pair of no such port keeps what it holds: a batch for a FAP that left, say, which a FAP that came under its
/// id took.
bool isPortQueuePair(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return fap.portQueuePairs.contains({key.instance, key.index});
}

/// The walks of blocks 145 and 239 write the port mirror profiles of each port that a session sources, and the TX
/// profile map of each core with such a port. A port that no session sources keeps what it holds: "none" in TX, or
/// the profile of a source removed while the agent was down. So does a TX source whose profiles are all "none": the
/// agent holds no TX profile for it, its session's destination not being programmed, say.
bool isTxSourcedPort(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value& entry) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("TxLlMirrorProfile");
  const auto field = table ? table->field(fap.chipType, "outPortMirrorProfile") : std::nullopt;
  const Qel::Value* profiles = entry.find("outPortMirrorProfile");
  return fap.txSourcedPorts.contains({key.instance, key.index}) && field && profiles &&
         profiles->asUnsigned(std::numeric_limits<U64>::max()) != (U64{1} << field->width) - 1;
}

bool isTxSourcedCore(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return fap.txSourcedCores.contains(key.instance);
}

/// The RX profiles hold a block of ports for each of the eight VLAN indexes.
bool isRxSourcedPort(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  constexpr U64 vlanIndexes = 8;
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("IhpLlMirrorProfile");
  const U64 ports = table ? table->create(fap.chipType)->entries() / vlanIndexes : 0;
  return ports && fap.rxSourcedPorts.contains({key.instance, key.index % ports});
}

/// The forward-action profiles that the rewrite of block 238 writes again: mirroring's multicast and recycle traps,
/// and the trap that sends accelerated sFlow's samples to the FAP's collectors. The table's other rows have other
/// owners, which no parity report asks.
bool isRepairedTrap(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return (fap.managedFamily && (key.index == multiDestinationTrap || key.index == 266)) ||
         key.index == sflowCollectorTrap;
}

/// The ESEM entries of MvGre share their tables with accelerated sFlow's, and no parity report rewrites them; a
/// source entry is keyed by switch id and port id, a destination entry by policy id.
bool isMvGreSourceEntry(const ChipEntryKey& key) {
  const U64 switchId = key.index & 0xFFFF;
  const U64 portId = key.index >> 16;
  return std::ranges::find(mvGreSwitchIds, switchId) != mvGreSwitchIds.end() &&
         std::ranges::find(mvGrePortIds, portId) != mvGrePortIds.end();
}

bool isSflowSourceEntry(const DamagedFap&, const ChipEntryKey& key, const Qel::Value&) {
  return !isMvGreSourceEntry(key);
}

bool isSflowDestinationEntry(const DamagedFap&, const ChipEntryKey& key, const Qel::Value&) {
  return std::ranges::find(mvGrePolicyIds, key.index) == mvGrePolicyIds.end();
}

/// What the rewrite of each reported block writes again, by the owner that it asks: the entries that the test clears
/// before it reports a parity error in every block, so that the report shows that it repairs, not only that it leaves
/// alone. Every block is reported on every FAP, so whether a rewrite serves the FAP of the report or every FAP, every
/// FAP gets all of it. Left whole, since no parity report rewrites them: postcard telemetry's sniff profile, the TAP
/// ports' TCAM entries, GRE termination's, and MvGre's ESEM entries; and what no owner holds any more, which keeps
/// what it was last given (the entries of sources and sessions that went while the agent was down among them). Nor
/// are the entries that the platform programs from the agent's shares of the shared tables damaged (the TX mirror
/// ports' snoop strength that the mirror initialisation hands over): a rewrite hands the same share again, and
/// whether the platform writes an unchanged share into the chips again is its own.
struct BlockRepair {
  /// The blocks whose reports ask for the rewrite; the test damages only what the blocks that it reports repair.
  std::vector<int> blocks;
  std::vector<RepairedTable> tables;
  /// Whether the owners serve the FAPs of the family that mirroring and sampling manage alone.
  bool managedFamilyOnly = false;
};

bool isReported(int block) { return std::ranges::find(chipBlocks, block) != chipBlocks.end(); }

const std::vector<BlockRepair> blockRepairs{
    // The mirror initialisation: the TX mirror actions, the mirror code map, the null and stacking profiles, the
    // sniff-to-mirror map and, on a Jericho2 FAP, the recycle channels of its ports' queue pairs.
    {{137},
     {{"TxMirrorAction", nullptr},
      {"IppdMirrorCodeToCmd", nullptr},
      {"CfgMirrorActionNullProfile", nullptr},
      {"CfgMapSniffToMirrorAction", nullptr},
      {"CfgStackMirrorActionProfile", nullptr},
      {"CfgMapStackActionProfileIdx", nullptr},
      {"MirrQpToChannelMap", isPortQueuePair}},
     true},
    // The TX mirror profiles of each TX-sourced port, with its core's TX profile map.
    {{145}, {{"TxLlMirrorProfile", isTxSourcedPort}, {"TxMirrorProfileMapping", isTxSourcedCore}}, true},
    // The RX mirror profiles of each RX-sourced port.
    {{239}, {{"IhpLlMirrorProfile", isRxSourcedPort}}, true},
    // The sniff action commands of mirroring, sFlow, mirror-on-drop and CLB: their sampling probabilities, actions,
    // system headers and statistics-code map, and the TX mirror actions.
    {{253, 254},
     {{"IhbSnifActProfile", isRepairedSniffType},
      {"SnifActionTable", isRepairedSniffType},
      {"SnifSysHeaderInfoTable", isRepairedSniffSystemHeader},
      {"IppdStatSampleCodeToCmd", isRepairedSampleCode},
      {"TxMirrorAction", nullptr}},
     true},
    {{238}, {{"FwdActProfileTable", isRepairedTrap}}},
    // Accelerated sFlow's egress-OAM counters and its ESEM entries.
    {{384, 385}, {{"EgressOamLifDb", nullptr}}},
    {{386}, {{"EsemSnmpSrcDb", isSflowSourceEntry}, {"EsemSnmpDestDb", isSflowDestinationEntry}}},
};

/// The TCAM databases whose entries the rewrite of block 338 writes again: postcard telemetry's.
constexpr int tcamBlock = 338;
const std::set<U64> repairedTcamDatabases{VazaVivo::dbIp4PostcardPolicy, VazaVivo::dbIp6PostcardPolicy};

}  // namespace

bool hasParityHandlers(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* oldest = status.find("oldestFapInSystem");
  // With the toggle DuveMivoBlockParity off, interrupts rewrite in the place of parity reports.
  const Qel::Value toggles = sw.read("sim/process");
  const Qel::Value* toggle = toggles.find("toggle");
  const Qel::Value* blockParity = toggle ? toggle->find("DuveMivoBlockParity") : nullptr;
  return (!oldest || oldest->asUnsigned(std::numeric_limits<U32>::max()) != Hardware::Duve::fapTypeJericho) &&
         !(blockParity && blockParity->stringValue() == "false");
}

namespace {

/// What the damage reads of the switch, once for every FAP.
struct DamageInputs {
  explicit DamageInputs(TestSwitch& sw)
      : duveStatus(sw.read("hardware/duve/system/status/duve")),
        tmMapping(sw.read("hardware/duve/tm/mapping")),
        mirroring(sw.read("mirroring/config")),
        lags(sw.read("sim/lag")) {}

  static std::vector<Qel::Value::Member> members(const Qel::Value* value) {
    return value && value->isMap() ? value->asMap() : std::vector<Qel::Value::Member>{};
  }
  static U64 number(const Qel::Value* value) {
    return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : std::numeric_limits<U64>::max();
  }
  /// Where the status puts a system port, or null.
  const Qel::Value* placeOf(std::string_view map, const Qel::Value& systemPort) const {
    const Qel::Value* places = duveStatus.find(map);
    return places ? places->find(systemPort.stringValue()) : nullptr;
  }

  Qel::Value duveStatus;
  Qel::Value tmMapping;
  Qel::Value mirroring;
  Qel::Value lags;
};

/// What the damage of a FAP needs to know: see `DamagedFap`.
DamagedFap damagedFap(TestSwitch& sw, const DamageInputs& in, const std::string& fap, Hardware::ChipType chipType) {
  using In = DamageInputs;
  // A source's direction: both, RX or TX.
  constexpr U64 rxOnly = 1;
  constexpr U64 txOnly = 2;
  DamagedFap facts{.chipType = chipType};
  std::optional<U64> fapId;
  for (const auto& [id, name] : In::members(in.duveStatus.find("fapName"))) {
    fapId = name.asText() == fap ? std::optional<U64>(std::stoull(id)) : fapId;
  }
  const std::vector<Qel::Value::Member> fapTypes = In::members(in.duveStatus.find("fapType"));
  const bool jericho3Present = std::ranges::any_of(fapTypes, [](const Qel::Value::Member& type) {
    return In::number(&type.second) == Hardware::Duve::fapTypeJericho3;
  });
  for (const auto& [id, type] : fapTypes) {
    if (fapId && std::stoull(id) == *fapId) {
      facts.managedFamily =
          In::number(&type) == (jericho3Present ? Hardware::Duve::fapTypeJericho3 : Hardware::Duve::fapTypeJericho2);
    }
  }
  const Qel::Value* systemPorts = in.duveStatus.find("systemPhyPortId");
  for (const auto& [intf, systemPort] : In::members(systemPorts)) {
    const Qel::Value* at = in.placeOf("coreMap", systemPort);
    const Qel::Value* ports = in.tmMapping.find("portTmMap");
    const Qel::Value* tm = ports ? ports->find(systemPort.stringValue()) : nullptr;
    if (!intf.starts_with("Ethernet") || !at || !tm || In::number(at->find("fapId")) != fapId) {
      continue;
    }
    const U64 base = In::number(tm->find("baseQPair"));
    for (U64 pair = base; pair < base + In::number(tm->find("numQPairs")); ++pair) {
      facts.portQueuePairs.insert({In::number(at->find("core")), pair});
    }
  }
  const Qel::Value* lagMembers = in.lags.find("member");
  for (const auto& [session, config] : In::members(in.mirroring.find("session"))) {
    const U64 profile = In::number(config.find("id")) + 1;
    facts.sessionProfiles.insert(profile);
    // A session with a TX source and a GRE tunnel among its targets holds a GRE copy.
    const Qel::Value* targets = config.find("targetIntf");
    const bool toTunnel = targets && targets->isList() && std::ranges::any_of(targets->asList(), [](const auto& to) {
                            return to.asText().starts_with("Tunnel");
                          });
    for (const auto& [source, how] : In::members(config.find("srcIntf"))) {
      const U64 direction = how.find("direction") ? In::number(how.find("direction")) : 0;
      if (toTunnel && direction != rxOnly) {
        facts.sessionProfiles.insert(profile + greCopyProfiles);
      }
      const Qel::Value* acl = how.find("aclName");
      if (acl && !acl->asText().empty()) {
        continue;
      }
      const Qel::Value* lag = lagMembers ? lagMembers->find(source) : nullptr;
      std::vector<std::string> ports{source};
      for (const Qel::Value& port : lag && lag->isList() ? lag->asList() : std::vector<Qel::Value>{}) {
        ports.push_back(port.asText());
      }
      for (const std::string& port : ports) {
        const Qel::Value* systemPort = systemPorts ? systemPorts->find(port) : nullptr;
        const Qel::Value* at = systemPort ? in.placeOf("portMap", *systemPort) : nullptr;
        if (!at || In::number(at->find("fapId")) != fapId) {
          continue;
        }
        const std::pair<U64, U64> place{In::number(at->find("core")), In::number(at->find("fapPortId"))};
        if (direction != txOnly) {
          facts.rxSourcedPorts.insert(place);
        }
        if (direction != rxOnly) {
          facts.txSourcedPorts.insert(place);
        }
      }
    }
  }
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/TxLlMirrorProfile", fap)).members) {
    if (isTxSourcedPort(facts, chipEntryKey(key), entry)) {
      facts.txSourcedCores.insert(chipEntryKey(key).instance);
    }
  }
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/SnifActionTable", fap)).members) {
    const ChipEntryKey at = chipEntryKey(key);
    if (at.array == snifTypeMirror && isDropAction(facts, at, entry)) {
      facts.droppingProfiles.insert({at.instance, at.index});
    }
    if (at.array == snifTypeSample && at.index >= firstAccelProfile && at.index <= lastAccelProfile &&
        isDropAction(facts, at, entry)) {
      facts.nullSampleProfiles.insert({at.instance, at.index});
    }
  }
  return facts;
}

/// Clears the valid entries of `repairedTcamDatabases` on a FAP: their keys, and their first actions.
void clearRepairedTcamEntries(TestSwitch& sw, Sim::ChipStore& chip, const std::string& fap) {
  using Hardware::Duve::TcamMemory;
  const Qel::Value tcam = sw.read("sim/tcam/" + fap);
  const Qel::Value* entries = tcam.find("entry");
  for (const Qel::Value& entry : entries && entries->isList() ? entries->asList() : std::vector<Qel::Value>{}) {
    const auto number = [&](std::string_view name) {
      return static_cast<U32>(entry.find(name)->asUnsigned(std::numeric_limits<U32>::max()));
    };
    if (!repairedTcamDatabases.contains(number("database"))) {
      continue;
    }
    const auto core = static_cast<U16>(number("core"));
    const auto bank = static_cast<U16>(number("bank"));
    const U32 offset = number("offset");
    const auto clear = [&](TcamMemory memory, U16 inBank) {
      chip.write(Sim::ChipStore::Location::table(Hardware::Duve::tcamSchanAddress(core, memory, inBank, offset)), {});
    };
    clear(TcamMemory::key, bank);
    for (U16 word = 0; word < Hardware::Duve::actionBanksPerBank; ++word) {
      clear(TcamMemory::action, static_cast<U16>(Hardware::Duve::firstActionBank(bank) + word));
    }
  }
}

}  // namespace

/// The entries of `blockRepairs` and those of `repairedTcamDatabases`.
void damageWhatParityRepairs(TestSwitch& sw) {
  const DamageInputs in(sw);
  const Qel::Value switchKnobs = sw.read("sim/switch");
  for (const auto& [fap, knobs] : DamageInputs::members(switchKnobs.find("fap"))) {
    // A FAP of the knobs whose chip has not come, or has gone, has nothing to damage.
    if (!sw.peer<Sim::Chips>().find(fap)) {
      continue;
    }
    Sim::ChipStore& chip = sw.peer<Sim::Chips>().named(fap);
    const DamagedFap facts = damagedFap(sw, in, fap, chip.chipType());
    std::string patch;
    std::set<std::string> damaged;
    for (const BlockRepair& repair : blockRepairs) {
      for (const auto& [table, entries] :
           std::ranges::any_of(repair.blocks, isReported) && (facts.managedFamily || !repair.managedFamilyOnly)
               ? repair.tables
               : std::vector<RepairedTable>{}) {
        std::string cleared;
        for (const auto& [key, entry] : damaged.insert(table).second
                                            ? sw.read(fmt::format("sim/chip/{}/{}", fap, table)).members
                                            : std::vector<Qel::Value::Member>{}) {
          if (!entries || entries(facts, chipEntryKey(key), entry)) {
            cleared += fmt::format("{}\"{}\": null", cleared.empty() ? "" : ", ", key);
          }
        }
        if (!cleared.empty()) {
          patch += fmt::format("{}sim/chip/{}/{}: {{{}}}", patch.empty() ? "" : ", ", fap, table, cleared);
        }
      }
    }
    if (!patch.empty()) {
      sw.patch("{" + patch + "}");
    }
    if (isReported(tcamBlock)) {
      clearRepairedTcamEntries(sw, chip, fap);
    }
  }
}

}  // namespace Faults
