// What the answers of the mirroring views restate of the chips, held against the chips themselves. A start runs the
// same code as the run, so a fault of an answer's code is alike on both sides and no comparison with a cold start sees
// it. Here each answer is made again from what the simulator holds, each chip table by its named fields
// (`sim/chip/<FAP>/<accessor class>`) and the ports' places by the platform's status, never through the agent's
// accessors or decoders, and the answer must say that, row by row.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/duve/FapRevision.h"
#include "platform/duve/Fapmask.h"
#include "platform/entities/DuveLag.h"
#include "sim/Chips.h"
#include "tests/faults/OracleParts.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"

namespace Faults {

namespace {

/// The chip's tables of a FAP, each as `sim/chip` reads it, and a field of an entry: 0 where the chip lists no entry,
/// as it lists none that holds 0. A field wider than 64 bits reads as hexadecimal text, of which `bits` cuts a part.
class ChipTables {
 public:
  ChipTables(TestSwitch& sw, std::string fap, Hardware::ChipType chipType)
      : sw_(sw), fap_(std::move(fap)), chipType_(chipType) {}

  Hardware::ChipType chipType() const { return chipType_; }
  const Qel::Value* entry(const std::string& table, U64 instance, U64 array, U64 index) {
    auto [read, added] = tables_.try_emplace(table);
    if (added) {
      read->second = sw_.read(fmt::format("sim/chip/{}/{}", fap_, table));
    }
    return read->second.find(fmt::format("{},{},{}", instance, array, index));
  }
  U64 field(const std::string& table, U64 instance, U64 array, U64 index, const std::string& field) {
    const Qel::Value* at = entry(table, instance, array, index);
    const Qel::Value* value = at ? at->find(field) : nullptr;
    return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : 0;
  }
  /// `width` bits of a field from bit `offset` on.
  U64 bits(const std::string& table, U64 instance, U64 array, U64 index, const std::string& name, unsigned offset,
           unsigned width) {
    const Qel::Value* at = entry(table, instance, array, index);
    const Qel::Value* value = at ? at->find(name) : nullptr;
    const std::string text = value ? value->asText() : "0";
    const std::string digits =
        text.starts_with("0x") ? text.substr(2) : fmt::format("{:x}", field(table, instance, array, index, name));
    U64 cut = 0;
    for (unsigned bit = 0; bit < width; ++bit) {
      const std::size_t digit = (offset + bit) / 4;
      const char hex = digit < digits.size() ? digits[digits.size() - 1 - digit] : '0';
      const unsigned nibble = static_cast<unsigned>(std::stoul(std::string(1, hex), nullptr, 16));
      cut |= U64{(nibble >> ((offset + bit) % 4)) & 1U} << bit;
    }
    return cut;
  }

 private:
  TestSwitch& sw_;
  std::string fap_;
  Hardware::ChipType chipType_;
  std::map<std::string, Qel::Value> tables_;
};

/// Without the blanks around it, and each run of blanks within it made one.
std::string squeezed(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c != ' ' && c != '\t') {
      result += c;
    } else if (!result.empty() && result.back() != ' ') {
      result += ' ';
    }
  }
  if (!result.empty() && result.back() == ' ') {
    result.pop_back();
  }
  return result;
}

/// What the platform's status says of the FAPs and their ports.
struct Places {
  explicit Places(TestSwitch& sw) : status(sw.read("hardware/duve/system/status/duve")) {}

  std::optional<U64> fapId(const std::string& fap) const {
    const Qel::Value* ids = status.find("fapId");
    const Qel::Value* id = ids ? ids->find(fap) : nullptr;
    return id ? std::optional(id->asUnsigned(std::numeric_limits<U16>::max())) : std::nullopt;
  }
  U64 cores(U64 fap) const {
    const Qel::Value* cores = status.find("numCores");
    const Qel::Value* count = cores ? cores->find(std::to_string(fap)) : nullptr;
    return count ? count->asUnsigned(std::numeric_limits<U8>::max()) : 0;
  }
  /// The interface at a FAP port; none where no port stands.
  std::optional<std::string> intfAt(U64 fap, U64 core, U64 fapPort) const {
    const Qel::Value* places = status.find("portMapToIntfId");
    const Qel::Value* intf = places ? places->find(fmt::format("{},{},{}", fap, fapPort, core)) : nullptr;
    return intf && !intf->asText().empty() ? std::optional(intf->asText()) : std::nullopt;
  }
  std::optional<std::string> intfOfSystemPort(U64 port) const {
    const Qel::Value* ports = status.find("sppidToIntfId");
    const Qel::Value* intf = ports ? ports->find(std::to_string(port)) : nullptr;
    return intf ? std::optional(intf->asText()) : std::nullopt;
  }
  /// The core of the FAP that holds the port; none for a port of another FAP, or of none.
  std::optional<U64> coreOnFap(const std::string& intf, U64 fap) const {
    const Qel::Value* ports = status.find("systemPhyPortId");
    const Qel::Value* port = ports ? ports->find(intf) : nullptr;
    const Qel::Value* places = port ? status.find("portMap") : nullptr;
    const Qel::Value* place = places ? places->find(port->stringValue()) : nullptr;
    const Qel::Value* id = place ? place->find("fapId") : nullptr;
    const Qel::Value* core = place ? place->find("core") : nullptr;
    return id && core && id->asUnsigned(std::numeric_limits<U16>::max()) == fap
               ? std::optional(core->asUnsigned(std::numeric_limits<U8>::max()))
               : std::nullopt;
  }

  Qel::Value status;
};

// The egress table.

/// The TX mirror profiles of a FAP port, one of 3 bits for each of the 8 VLAN indexes, lowest first.
constexpr unsigned txProfileBits = 3;
constexpr unsigned vlanIndexes = 8;
constexpr unsigned txProfiles = 8;
/// The FAP ports that the answers read of each core.
constexpr unsigned fapPortsRead = 256;
/// The cores that the answers read at most.
constexpr U64 coresRead = 4;

/// The rows of the three tables, each row's cells after its first by its table, core and first cell.
using TableRows = std::map<std::tuple<std::string_view, U64, U64>, std::vector<std::string>>;

/// The three tables of `mirroring egress table FAP` as the answer has them; lines of no table added to `unread`.
TableRows egressTablesAnswered(const std::string& answer, const std::string& fap, std::vector<std::string>& unread) {
  TableRows tables;
  std::optional<std::string_view> table;
  // The core of the block at hand, once its line has come.
  U64 core = 0;
  bool inCore = false;
  for (const std::string& line : split(answer, '\n')) {
    const std::string text = squeezed(line);
    if (text.empty() || text.starts_with("---")) {
      continue;
    }
    const bool heading = text.starts_with("Offset ") || text.starts_with("Mirror Action Profile ") ||
                         text.starts_with("Recycle Cmd (Mirror Profile) ");
    if (text == txPortProfilesTitle || text == txActionsTitle || text == txMappingTitle) {
      table = text == txPortProfilesTitle ? txPortProfilesTitle
              : text == txActionsTitle    ? txActionsTitle
                                          : txMappingTitle;
      inCore = false;
    } else if (table && text.starts_with(fap + ".") && text.find(' ') == std::string::npos) {
      core = std::stoull(text.substr(fap.size() + 1));
      inCore = true;
    } else if (table && inCore && heading) {
      continue;
    } else if (table && inCore && std::isdigit(static_cast<unsigned char>(text[0]))) {
      std::vector<std::string> cells;
      for (const std::string& cell : split(line, '\t')) {
        cells.push_back(squeezed(cell));
      }
      const U64 row = std::stoull(cells[0]);
      cells.erase(cells.begin());
      if (!tables.emplace(std::tuple{*table, core, row}, cells).second) {
        unread.push_back(fmt::format("a second row {} of {}.{} in {}", row, fap, core, *table));
      }
    } else {
      unread.push_back(fmt::format("the line \"{}\"", line));
    }
  }
  return tables;
}

/// The three tables as the chip holds them, each on each core that the answer reads.
TableRows egressTablesOfChip(ChipTables& chip, U64 cores) {
  TableRows tables;
  for (U64 core = 0; core < cores; ++core) {
    for (U64 port = 0; port < fapPortsRead; ++port) {
      const U64 profiles = chip.field("TxLlMirrorProfile", core, 0, port, "outPortMirrorProfile");
      for (unsigned vid = 0; vid < vlanIndexes; ++vid) {
        tables[{txPortProfilesTitle, core, port}].push_back(
            std::to_string(profiles >> (vid * txProfileBits) & ((1U << txProfileBits) - 1)));
      }
    }
    // The chip's own fields of each profile's action: a probability out of 0xFFFFFFFF where the chip has one, and
    // elsewhere the index of one, which the answer shows in its place, as it shows the 2-bit crop of those chips.
    const Qel::Value* action = chip.entry("TxMirrorAction", core, 0, 0);
    for (unsigned profile = 0; profile < txProfiles; ++profile) {
      const auto number = [&](std::string_view field) {
        const Qel::Value* value = action ? action->find(fmt::format("{}{}", field, profile)) : nullptr;
        return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : 0;
      };
      const bool indexed = action && action->find(fmt::format("mirrorProbabilityIdx{}", profile));
      tables[{txActionsTitle, core, profile}] = {
          fmt::format("0x{:08x}", number(indexed ? "mirrorProbabilityIdx" : "mirrorProbability")),
          std::to_string(number("mirrorCropPacket")), std::to_string(number("mirrorAppendOriginalFtmh")),
          std::to_string(number("mirrorRecycleCmd"))};
      tables[{txMappingTitle, core, profile}] = {
          std::to_string(chip.field("TxMirrorProfileMapping", core, 0, 0, fmt::format("txMirProfile{}", profile)))};
    }
  }
  return tables;
}

/// Adds what differs between the answer's tables and the chip's.
void addTableDifferences(const std::string& fap, const TableRows& answered, const TableRows& held,
                         std::vector<std::string>& differences) {
  std::set<TableRows::key_type> rows;
  for (const TableRows* side : {&answered, &held}) {
    for (const auto& [row, cells] : *side) {
      rows.insert(row);
    }
  }
  const auto text = [](const TableRows& side, const TableRows::key_type& row) {
    const auto found = side.find(row);
    return found == side.end() ? std::string("no row") : fmt::format("\"{}\"", fmt::join(found->second, " "));
  };
  for (const auto& row : rows) {
    const auto said = answered.find(row);
    const auto chip = held.find(row);
    if (said == answered.end() || chip == held.end() || said->second != chip->second) {
      const auto& [table, core, first] = row;
      differences.push_back(
          fmt::format("mirroring egress table {}, {}.{}, {} row {}: the answer says {}, the chip "
                      "holds {}",
                      fap, fap, core, table, first, text(answered, row), text(held, row)));
    }
  }
}

// The mirrored sources.

/// A sniff command's destination as the chip encodes it in 21 bits: a kind's tag in the high bits, above the number.
/// A system port, plain or of the snoop kind, has a 15-bit number; a LAG, plain or of the snoop kind, a 15-bit number
/// of which the low 12 bits are the LAG's, its partition at bit 16 and a bit of its own at 15.
constexpr U64 portNumberMask = 0x7FFF;
constexpr U64 portTag = 0x020000;
constexpr U64 snoopPortTag = 0x030000;
constexpr U64 lagPartitionMask = 0x030000;
constexpr unsigned lagPartitionShift = 16;
constexpr U64 lagTag = 0x088000;
constexpr U64 snoopLagTag = 0x0C8000;
constexpr U64 lagNumberMask = 0xFFF;
/// The highest LAG number; the lowest and highest system port that a destination names.
constexpr U64 lastLagNumber = 2048;
constexpr U64 firstSystemPort = 2;
constexpr U64 lastSystemPort = 0x7FFF;
/// The CPU's system port, which the answer names so.
constexpr U64 cpuSystemPort = 49;
/// The mirror profiles of a sniff type, and where the system headers keep those of mirroring.
constexpr U64 mirrorProfiles = profilesPerSnifType;
constexpr U64 mirrorHeadersFirst = 2 * profilesPerSnifType;
/// Where a mirror copy's system header holds the tunnel's outlif: in the whole header that an appending profile
/// writes, 22 bits, and otherwise in the FTMH's field of the system's layout.
constexpr unsigned outlifInHeader = 380;
constexpr unsigned outlifInHeaderBits = 22;
/// A TX profile field of a port whose every VLAN index holds 7, none.
constexpr U64 noTxProfiles = 0xFFFFFF;
/// The session ids that a session's mirror profile follows: its id plus 1.
constexpr U64 noSessionId = 0xFFFFFFFF;
/// The next hops of a GRE tunnel are the members of its internal LAG, under the LAG's id and the mask of every FAP.
constexpr const char* tunnelNextHopsPath = "hardware/duve/duveLagInternalLagConfig/mirroringGreTunnel";
/// The answer's row of a next hop whose member is not resolved.
constexpr std::string_view unresolvedNextHop = "invalid dst";

/// A row of `mirroring FAP`: its destination and probability, the columns that say what the chip holds, as the
/// answer's text has them with its blanks made one, and the next hops that follow a tunnel's row; `lacking` where the
/// destination is a port that the status does not name, which the answer leaves out or says why it sends nowhere.
struct MirrorRow {
  std::string destination;
  std::string probability;
  bool lacking = false;
  std::vector<std::string> nextHops;

  std::string text() const {
    const std::string hops = nextHops.empty() ? "" : fmt::format(", next hops \"{}\"", fmt::join(nextHops, "\", \""));
    return lacking ? fmt::format("an unnamed system port with {}", probability)
                   : fmt::format("\"{}\" with {}{}", destination, probability, hops);
  }
};

/// The rows of each source and direction ("Ethernet3 Ingress"), in the answer or of the chip.
using MirrorRows = std::map<std::string, std::vector<MirrorRow>>;

MirrorRows mirrorRowsAnswered(const std::string& answer, std::vector<std::string>& unread) {
  MirrorRows rows;
  // The row of a tunnel, which the rows of its next hops follow.
  MirrorRow* tunnel = nullptr;
  for (const std::string& line : split(answer, '\n')) {
    std::vector<std::string> columns = split(line, '|');
    if (line.empty()) {
      continue;
    }
    if (columns.size() != 6) {
      unread.push_back(fmt::format("the line \"{}\"", line));
      continue;
    }
    for (std::string& column : columns) {
      column = squeezed(column);
    }
    if (columns[1] == "NextHop" && tunnel) {
      tunnel->nextHops.push_back(columns[2]);
      continue;
    }
    std::vector<MirrorRow>& source = rows[columns[1] + " " + columns[3]];
    source.push_back({columns[2], columns[4]});
    tunnel = columns[2].starts_with("TunnelId:") ? &source.back() : nullptr;
  }
  return rows;
}

/// The members of each GRE tunnel's internal LAG, by the LAG's partition and number, as the record holds them under
/// the mask of every FAP: one row for each member, in the order of the member indexes.
std::map<std::pair<U64, U64>, std::vector<std::string>> tunnelNextHops(TestSwitch& sw) {
  std::map<std::pair<U64, U64>, std::vector<std::string>> nextHops;
  const auto config = sw.entity<Hardware::Duve::DuveLagInternalLagConfig>(tunnelNextHopsPath);
  for (const auto& [key, lag] : config->internalLag) {
    if (key.fapmask != SchanAccel::Fapmask::allFaps()) {
      continue;
    }
    std::vector<std::string>& members = nextHops[{static_cast<U64>(key.lagId.partition), key.lagId.lagNumber.value()}];
    for (const auto& [index, member] : lag->member) {
      members.push_back(member ? member.stringValue() : std::string(unresolvedNextHop));
    }
  }
  return nextHops;
}

/// The FAP's mirror commands, by core and mirror profile, as the answer shows each destination: the chip's sniff
/// action of the mirror type on that core, its sampling probability, and the tunnel's outlif in its system header,
/// with the tunnel's next hops; none for a profile whose destination is no port or LAG.
std::map<std::pair<U64, U64>, MirrorRow> mirrorCommandsOfChip(TestSwitch& sw, ChipTables& chip, const Places& places,
                                                              U64 cores) {
  const Qel::Value lagStatus = sw.read("hardware/duve/lag/duveLagStatus");
  const Qel::Value* lags = lagStatus.find("lagStatus");
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* oldestFap = duveStatus.find("oldestFapInSystem");
  const bool jerichoMode = oldestFap && oldestFap->asUnsigned(255) == Hardware::Duve::fapTypeJericho;
  const auto nextHops = tunnelNextHops(sw);
  std::map<std::pair<U64, U64>, MirrorRow> commands;
  for (U64 core = 0; core < cores; ++core) {
    for (U64 profile = 0; profile < mirrorProfiles; ++profile) {
      const U64 destination = chip.field("SnifActionTable", core, snifTypeMirror, profile, "destination");
      const std::string probability =
          std::to_string(chip.field("IhbSnifActProfile", core, snifTypeMirror, profile, "samplingProbability"));
      const U64 number = destination & portNumberMask;
      const U64 tag = destination & ~portNumberMask;
      if (tag == portTag || tag == snoopPortTag) {
        if (number < firstSystemPort || number > lastSystemPort) {
          continue;
        }
        const std::optional<std::string> intf = number == cpuSystemPort
                                                    ? std::optional<std::string>("CoppSystemMirroring")
                                                    : places.intfOfSystemPort(number);
        commands[{core, profile}] = {intf.value_or(""), probability, !intf};
        continue;
      }
      const U64 partition = (destination & lagPartitionMask) >> lagPartitionShift;
      const U64 lag = number & lagNumberMask;
      if (((tag & ~lagPartitionMask) != lagTag && (tag & ~lagPartitionMask) != snoopLagTag) || partition == 0 ||
          lag > lastLagNumber) {
        continue;
      }
      const U64 header = mirrorHeadersFirst + profile;
      const Qel::Value* headerEntry = chip.entry("SnifSysHeaderInfoTable", core, 0, header);
      const Qel::Value* appends = headerEntry ? headerEntry->find("sniffAppendMode") : nullptr;
      // A copy that keeps its system headers has them in the first generation's layout while the system holds such a
      // chip, and the outlif in that layout's field. Each field is read whole, as wide as the chip holds it.
      const U64 outlif = appends && appends->asUnsigned(1) != 0
                             ? chip.bits("SnifSysHeaderInfoTable", core, 0, header, "newSystemHeader", outlifInHeader,
                                         outlifInHeaderBits)
                             : chip.field("SnifSysHeaderInfoTable", core, 0, header,
                                          jerichoMode ? "jMcidOrOutlif" : "mcidOrMcrepidxOrOutlif");
      std::string name;
      for (const auto& [intf, status] : lags && lags->isMap() ? lags->asMap() : std::vector<Qel::Value::Member>{}) {
        const Qel::Value* destinationId = status.find("lagDestId");
        const Qel::Value* id = destinationId ? destinationId->find("lagNumber") : nullptr;
        const Qel::Value* lagPartition = id ? id->find("partition") : nullptr;
        const Qel::Value* lagNumber = id ? id->find("lagNumber") : nullptr;
        if (lagPartition && lagNumber && lagPartition->asUnsigned(3) == partition &&
            lagNumber->asUnsigned(lastLagNumber) == lag) {
          name = intf;
        }
      }
      MirrorRow& row = commands[{core, profile}] = {
          squeezed(fmt::format("{} LagId:{}", outlif != 0 ? fmt::format("TunnelId:{:#x}", outlif) : name, lag)),
          probability};
      if (const auto hops = nextHops.find({partition, lag}); outlif != 0 && hops != nextHops.end()) {
        row.nextHops = hops->second;
      }
    }
  }
  return commands;
}

/// The rows that the FAP's chip gives, each port on the core that holds it: each port whose RX mirror profile at VLAN
/// index 0 names a mirror code, or whose TX profile there maps to one (the core's TX profile map), each with the
/// command that the core's mirror code map gives the code; and each port of a source with an ACL, whose session's
/// mirror command the ACL's action names. A place of no port holds nothing that a user can meet, whatever it holds.
MirrorRows mirrorRowsOfChip(TestSwitch& sw, ChipTables& chip, const Places& places, U64 fap, U64 cores) {
  const std::map<std::pair<U64, U64>, MirrorRow> commands = mirrorCommandsOfChip(sw, chip, places, cores);
  MirrorRows rows;
  const auto add = [&](const std::string& intf, U64 core, U64 command, std::string_view direction) {
    if (const auto found = commands.find({core, command}); found != commands.end()) {
      rows[fmt::format("{} {}", intf, direction)].push_back(found->second);
    }
  };
  const auto commandOfCode = [&](U64 core, U64 code) {
    return chip.field("IppdMirrorCodeToCmd", core, 0, code, "mirrorCommand");
  };
  for (U64 core = 0; core < cores; ++core) {
    for (U64 port = 0; port < fapPortsRead; ++port) {
      const std::optional<std::string> intf = places.intfAt(fap, core, port);
      if (!intf) {
        continue;
      }
      // The RX profiles hold the FAP ports once for each VLAN index, index 0 first.
      const std::vector<U64> entries = rxProfileEntries(chip.chipType(), port);
      const U64 rxProfile =
          entries.empty() ? 0 : chip.field("IhpLlMirrorProfile", core, 0, entries[0], "llMirrorProfile");
      if (rxProfile != 0) {
        add(*intf, core, commandOfCode(core, rxProfile), "Ingress");
      }
      const U64 txProfiles = chip.field("TxLlMirrorProfile", core, 0, port, "outPortMirrorProfile");
      if (txProfiles != noTxProfiles && txProfiles != 0) {
        const U64 code = chip.field("TxMirrorProfileMapping", core, 0, 0,
                                    fmt::format("txMirProfile{}", txProfiles & ((1U << txProfileBits) - 1)));
        add(*intf, core, commandOfCode(core, code), "Egress");
      }
    }
  }
  // The sources with an ACL, as the configuration has them: a LAG's by its members on this FAP.
  const Qel::Value hwConfig = sw.read("mirroring/hwconfig");
  const Qel::Value lagStatus = sw.read("hardware/duve/lag/duveLagStatus");
  const Qel::Value process = sw.read("sim/process");
  const Qel::Value* toggles = process.find("toggle");
  const Qel::Value* toGre = toggles ? toggles->find("J2FilteredTxMirroringToGRE") : nullptr;
  const bool txAcls = !toGre || toGre->asBool();
  const Qel::Value* sessions = hwConfig.find("session");
  for (const auto& [name, session] :
       sessions && sessions->isMap() ? sessions->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* id = session.find("id");
    const Qel::Value* sources = session.find("srcIntf");
    const U64 sessionId = id ? id->asUnsigned(noSessionId) : noSessionId;
    for (const auto& [source, settings] : sources && sources->isMap() && sessionId != noSessionId
                                              ? sources->asMap()
                                              : std::vector<Qel::Value::Member>{}) {
      const Qel::Value* acl = settings.find("aclName");
      const Qel::Value* direction = settings.find("direction");
      if (!acl || acl->asText().empty() || !direction) {
        continue;
      }
      std::vector<std::string> ports{source};
      if (source.starts_with("Port-Channel")) {
        const Qel::Value* lags = lagStatus.find("lagStatus");
        const Qel::Value* lag = lags ? lags->find(source) : nullptr;
        const Qel::Value* members = lag ? lag->find("memberId") : nullptr;
        ports.clear();
        for (const auto& [member, number] :
             members && members->isMap() ? members->asMap() : std::vector<Qel::Value::Member>{}) {
          ports.push_back(member);
        }
      }
      const U64 way = direction->asUnsigned(2);
      for (const std::string& port : ports) {
        const std::optional<U64> core = places.coreOnFap(port, fap);
        if (!core) {
          continue;
        }
        if (txAcls && way != 1) {
          add(port, *core, sessionId + 1, "OutAcl");
        }
        if (way != 2) {
          add(port, *core, sessionId + 1, "InAcl");
        }
      }
    }
  }
  return rows;
}

/// Adds what differs between the answer's rows and the chip's. A row of the chip's whose destination the status does
/// not name stands in the answer for a session that lacks its recirculation port, which says why, or not at all.
void addRowDifferences(const std::string& fap, const MirrorRows& answered, MirrorRows held,
                       std::vector<std::string>& differences) {
  std::set<std::string> sources;
  for (const MirrorRows* side : {&answered, static_cast<const MirrorRows*>(&held)}) {
    for (const auto& [source, rows] : *side) {
      sources.insert(source);
    }
  }
  for (const std::string& source : sources) {
    const auto said = answered.find(source);
    std::vector<MirrorRow> saidRows = said != answered.end() ? said->second : std::vector<MirrorRow>{};
    const std::vector<MirrorRow> chipHeld = held[source];
    std::vector<MirrorRow> chipRows = chipHeld;
    // Each answered row takes a row of the chip's that it says.
    std::vector<MirrorRow> unmatched;
    for (const MirrorRow& row : saidRows) {
      const auto match = std::ranges::find_if(chipRows, [&](const MirrorRow& chipRow) {
        return chipRow.probability == row.probability &&
               (chipRow.lacking ? row.destination.starts_with("no recirculation: ")
                                : chipRow.destination == row.destination && chipRow.nextHops == row.nextHops);
      });
      if (match != chipRows.end()) {
        chipRows.erase(match);
      } else {
        unmatched.push_back(row);
      }
    }
    std::erase_if(chipRows, [](const MirrorRow& row) { return row.lacking; });
    if (unmatched.empty() && chipRows.empty()) {
      continue;
    }
    const auto texts = [](const std::vector<MirrorRow>& rows) {
      std::vector<std::string> texts;
      for (const MirrorRow& row : rows) {
        texts.push_back(row.text());
      }
      return texts.empty() ? std::string("no row") : fmt::format("{}", fmt::join(texts, "; "));
    };
    differences.push_back(fmt::format("mirroring {}, {}: the answer says {}, the chip mirrors to {}", fap, source,
                                      texts(said != answered.end() ? said->second : std::vector<MirrorRow>{}),
                                      texts(chipHeld)));
  }
}

}  // namespace

void expectMirroringAnswersAsHeld(TestSwitch& sw, std::string_view when) {
  const Places places(sw);
  std::vector<std::string> differences;
  const Qel::Value knobs = sw.read("sim/switch");
  const Qel::Value* faps = knobs.find("fap");
  for (const auto& [name, fap] : faps && faps->isMap() ? faps->asMap() : std::vector<Qel::Value::Member>{}) {
    const std::optional<U64> id = places.fapId(name);
    const Sim::ChipStore* store = sw.peer<Sim::Chips>().find(name);
    // A FAP that the agent does not know is no chip's that an answer restates.
    if (!id || !store) {
      continue;
    }
    // The answers read only the chips of Jericho2 and after.
    const bool read = Hardware::Duve::chipTypeToFapType(store->chipType()) >= Hardware::Duve::fapTypeJericho2;
    const U64 cores = read ? std::min(places.cores(*id), coresRead) : 0;
    ChipTables chip(sw, name, store->chipType());
    std::vector<std::string> unread;
    addTableDifferences(
        name,
        egressTablesAnswered(sw.command("DuveMivo::", fmt::format("mirroring egress table {}", name)), name, unread),
        egressTablesOfChip(chip, cores), differences);
    addRowDifferences(name, mirrorRowsAnswered(sw.command("DuveMivo::", fmt::format("mirroring {}", name)), unread),
                      cores ? mirrorRowsOfChip(sw, chip, places, *id, cores) : MirrorRows{}, differences);
    for (const std::string& line : unread) {
      differences.push_back(fmt::format("an answer of {} has {}, which it has no place for", name, line));
    }
  }
  if (!differences.empty()) {
    ADD_FAILURE() << when << ", the mirroring answers say other than what the chips hold:\n  "
                  << fmt::format("{}", fmt::join(differences, "\n  "));
  }
}

}  // namespace Faults
