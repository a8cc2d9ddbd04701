// What the answers of `sflow FAP` and `tapagg` restate of the chips and of the published records, held against them as
// the simulator and the state database hold them. A cold start runs the agent's own code, so a fault that the code
// makes alike in the run and in the start passes the comparison with it: here each row is made again in the test,
// from the chips' named fields and the records' attributes, never through the agent's accessors or decoders.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/duve/FapRevision.h"
#include "tests/faults/OracleParts.h"
#include "tests/support/Fixtures.h"

namespace Faults {

namespace {

using Members = std::vector<Qel::Value::Member>;

const Members& membersOf(const Qel::Value* value) {
  static const Members none;
  return value && value->isMap() ? value->asMap() : none;
}

const std::vector<Qel::Value>& itemsOf(const Qel::Value* value) {
  static const std::vector<Qel::Value> none;
  return value && value->isList() ? value->asList() : none;
}

U64 numberOf(const Qel::Value* value, const char* field) {
  const Qel::Value* found = value ? value->find(field) : nullptr;
  return found ? found->asUnsigned(std::numeric_limits<U64>::max()) : 0;
}

/// What a row says, by what it is of; the same place in the answer and in what the test makes of the chips or records.
using Rows = std::map<std::string, std::string>;

/// Adds a failure that lists each row that the answer and the chips or records do not hold alike.
void expectAlike(const Rows& answered, const Rows& held, std::string_view when, std::string_view what,
                 const std::string& answer, std::string_view heldBy) {
  std::string text;
  for (const auto& [row, says] : answered) {
    const auto there = held.find(row);
    if (there == held.end()) {
      text += fmt::format("  {}: answered \"{}\", which the {} do not hold\n", row, says, heldBy);
    } else if (there->second != says) {
      text += fmt::format("  {}: answered \"{}\", the {} hold \"{}\"\n", row, says, heldBy, there->second);
    }
  }
  for (const auto& [row, holds] : held) {
    if (!answered.contains(row)) {
      text += fmt::format("  {}: not answered, the {} hold \"{}\"\n", row, heldBy, holds);
    }
  }
  if (!text.empty()) {
    ADD_FAILURE() << when << ", the answer of `" << what << "` differs from what the " << heldBy << " hold:\n"
                  << text << "The answer:\n"
                  << answer;
  }
}

// sflow FAP.

/// The statistics codes of software sampling, ingress and egress: a port's own code on ingress, and on egress the code
/// of the recirculation port that its core's sampled copies come back through.
constexpr U64 ingressCode = 1;
constexpr U64 egressCode = 19;
/// The array of the sniff tables that holds the sampling profiles (the snoop and mirror profiles are the others).
constexpr U64 samplingArray = 2;
/// The destination of a sniff action, 21 bits: the kind in bits 16 to 20, a system port's number in the 15 bits
/// below, of the kinds of a plain and a snooped port; all ones for none, which the answer shows as 65535.
constexpr U64 destinationKindShift = 16;
constexpr U64 systemPortKind = 2;
constexpr U64 snoopSystemPortKind = 3;
constexpr U64 systemPortBits = 0x7FFF;
constexpr U64 noDestination = 0x1FFFFF;
constexpr U64 answeredNoDestination = 0xFFFF;

/// A chip entry's field as the simulator decodes it, at `instance,array,index`; 0 for an entry that holds nothing.
U64 chipField(const Qel::Value& table, U64 instance, U64 array, U64 index, const char* field) {
  return numberOf(table.find(fmt::format("{},{},{}", instance, array, index)), field);
}

/// The destination's number as the answer shows it; the raw bits for a kind that no sampling command sends to.
std::string destinationText(U64 encoded) {
  if (encoded == 0 || encoded == noDestination) {
    return std::to_string(answeredNoDestination);
  }
  const U64 kind = encoded >> destinationKindShift;
  return kind == systemPortKind || kind == snoopSystemPortKind ? std::to_string(encoded & systemPortBits)
                                                               : fmt::format("not a port: {:#x}", encoded);
}

/// Where each port stands: FAP, core and FAP port, by interface, as the Duve status publishes them.
std::map<std::string, std::tuple<U64, U64, U64>> portPlaces(const Qel::Value& status) {
  const Qel::Value* portMap = status.find("portMap");
  std::map<std::string, std::tuple<U64, U64, U64>> places;
  for (const auto& [intf, systemPort] : membersOf(status.find("systemPhyPortId"))) {
    if (const Qel::Value* at = portMap ? portMap->find(systemPort.stringValue()) : nullptr) {
      places[intf] = {numberOf(at, "fapId"), numberOf(at, "core"), numberOf(at, "fapPortId")};
    }
  }
  return places;
}

/// The LAG of each LAG member, as the LAG status publishes them.
std::map<std::string, std::string> lagsOfMembers(TestSwitch& sw) {
  const Qel::Value lagStatus = sw.read("hardware/duve/lag/duveLagStatus");
  std::map<std::string, std::string> lags;
  for (const auto& [lag, status] : membersOf(lagStatus.find("lagStatus"))) {
    for (const auto& [member, id] : membersOf(status.find("memberId"))) {
      lags[member] = lag;
    }
  }
  return lags;
}

/// The rows of an answer of `sflow FAP`, by interface (a LAG and its member) and direction.
Rows answeredSflowRows(const std::string& answer) {
  Rows rows;
  for (const std::string& line : split(answer, '\n')) {
    const std::vector<std::string> parts = split(line, '|');
    std::vector<std::string> cells;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
      cells.push_back(trimmed(parts[i]));
    }
    if (cells.size() != 6 && cells.size() != 7) {
      if (!line.empty()) {
        rows[line] = "unparsed";
      }
      continue;
    }
    const std::size_t direction = cells.size() - 5;
    const std::string intf = direction == 2 ? cells[0] + " | " + cells[1] : cells[0];
    rows[fmt::format("{} > {}", intf, cells[direction])] =
        fmt::format("code {}, command {}, destination {}, probability {}", cells[direction + 1], cells[direction + 2],
                    cells[direction + 3], cells[direction + 4]);
  }
  return rows;
}

/// The rows that the FAP's chip gives: each port of the FAP whose own statistics code is ingress sampling's, and each
/// port that egress sampling samples as a whole (`egressActiveIntfId`: the answer's egress rows are the record's, as
/// docs/scenarios.md says, whatever its TX profile and its core's recirculation row hold), each with the command that
/// its core maps the code to, if that is one of sFlow's commands (1 and 19), and that command's destination and
/// probability.
Rows chipSflowRows(TestSwitch& sw, U64 fap, const std::string& name, const Qel::Value& status) {
  const Qel::Value codes = sw.read(fmt::format("sim/chip/{}/IppePinfoLlr", name));
  const Qel::Value commands = sw.read(fmt::format("sim/chip/{}/IppdStatSampleCodeToCmd", name));
  const Qel::Value actions = sw.read(fmt::format("sim/chip/{}/SnifActionTable", name));
  const Qel::Value probabilities = sw.read(fmt::format("sim/chip/{}/IhbSnifActProfile", name));
  const std::map<std::string, std::string> lags = lagsOfMembers(sw);
  const auto row = [&](Rows& rows, const std::string& intf, U64 core, const char* direction, U64 code) {
    const auto lag = lags.find(intf);
    const U64 command = chipField(commands, core, 0, code, "statSamplingCommand");
    // A port whose code leads to a command of another feature is sampled by none of sFlow's.
    if (command != ingressCode && command != egressCode) {
      return;
    }
    rows[fmt::format("{} > {}", lag != lags.end() ? lag->second + " | " + intf : intf, direction)] =
        fmt::format("code {}, command {}, destination {}, probability {}", code, command,
                    destinationText(chipField(actions, core, samplingArray, command, "destination")),
                    chipField(probabilities, core, samplingArray, command, "samplingProbability"));
  };
  const Qel::Value sampled = sw.read("hardware/duve/sflow/intfStatus");
  std::set<std::string> egressWhole;
  for (const Qel::Value& intf : itemsOf(sampled.find("egressActiveIntfId"))) {
    egressWhole.insert(intf.asText());
  }
  Rows rows;
  for (const auto& [intf, place] : portPlaces(status)) {
    const auto& [onFap, core, fapPort] = place;
    if (onFap != fap) {
      continue;
    }
    if (chipField(codes, core, 0, fapPort, "defaultActionStatisticsCode") == ingressCode) {
      row(rows, intf, core, "ingress", ingressCode);
    }
    if (egressWhole.contains(intf)) {
      row(rows, intf, core, "egress", egressCode);
    }
  }
  return rows;
}

// tapagg.

/// The multicast group kind of TAP aggregation's groups, which each group asks for under its own id.
constexpr std::string_view tapAggGroupKind = "19";
constexpr const char* tapAggMulticastPath = "hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig";
/// A destination's types, as the answer numbers them: a system port, a multicast group.
constexpr U64 systemPortType = 2;
constexpr U64 multicastType = 4;
constexpr U64 noOutlif = 0xFFFFFFFF;
/// The fields of a group line, of a tool group's in mode Jericho, and of a nexthop-group source's, with the empty one
/// after the last `;`.
constexpr std::size_t groupFields = 9;
constexpr std::size_t toolGroupFields = 15;
constexpr std::size_t nexthopGroupFields = 8;
/// A tool group's three multicast groups: the field of each one's multicast id, that of its members, and their name.
constexpr std::array<std::tuple<std::size_t, std::size_t, std::string_view>, 3> toolGroupMembers{
    {{2, 10, "members"}, {5, 11, "egress truncation members"}, {7, 12, "not egress truncation members"}}};

/// The interfaces that a multicast request replicates to, each once, in key order.
std::set<std::string> requestedPorts(const Qel::Value* request) {
  std::set<std::string> ports;
  for (const auto& [portVlan, on] : membersOf(request ? request->find("portVlan") : nullptr)) {
    ports.insert(portVlan.substr(0, portVlan.find(',')));
  }
  return ports;
}

/// Of `ports`, those that a list of the answer's, each item ended by `,`, holds.
std::string listedOf(const std::set<std::string>& ports, const std::string& list) {
  std::set<std::string> listed;
  for (const std::string& item : split(list, ',')) {
    if (ports.contains(item)) {
      listed.insert(item);
    }
  }
  return fmt::format("{}", fmt::join(listed, ","));
}

/// Whether a source's name is a policy's class (`grpmap%POLICY%CLASS`, `grivrel%POLICY%CLASS`), not an interface.
bool isPolicySource(const std::string& name) { return name.find('%') != std::string::npos; }

/// The interfaces bound to the policy of a policy source, each ended by `,`, in the order of the bindings' keys: a
/// traffic policy's (`grivrel%`) in its own bindings, another's in TAP aggregation's.
std::string boundIntfs(TestSwitch& sw, const std::string& source) {
  const std::size_t first = source.find('%');
  const std::size_t last = source.rfind('%');
  const std::string policy = source.substr(first + 1, last > first ? last - first - 1 : std::string::npos);
  const Qel::Value bindings =
      sw.read(source.starts_with("grivrel%") ? "trafficPolicies/intf/input/ivrel" : "tapagg/intfconfig");
  std::string intfs;
  for (const auto& [intf, bound] : membersOf(bindings.find("intf"))) {
    if (bound.isScalar() && bound.asText() == policy) {
      intfs += intf + ",";
    }
  }
  return intfs;
}

/// A group's policy sources and source interfaces as its record names its sources (`groupNameSet`, every configured
/// source, also one on no FAP or a LAG without members), each ended by `,`: its policy sources, and each source
/// interface, or each interface bound to a policy source's policy.
std::pair<std::string, std::string> groupSources(TestSwitch& sw, const Qel::Value* record) {
  std::pair<std::string, std::string> sources;
  for (const Qel::Value& name : itemsOf(record ? record->find("groupNameSet") : nullptr)) {
    const std::string source = name.asText();
    if (isPolicySource(source)) {
      sources.first += source + ",";
      sources.second += boundIntfs(sw, source);
    } else {
      sources.second += source + ",";
    }
  }
  return sources;
}

/// Whether the FAPs there hold a Jericho2 or Jericho3 FAP, whose agent has nexthop-group sources.
bool nexthopGroupsServed(const Qel::Value& status) {
  return std::ranges::any_of(membersOf(status.find("fapRevMajor")), [](const Qel::Value::Member& revision) {
    const U64 type = revision.second.asUnsigned(std::numeric_limits<U64>::max());
    return type == Hardware::Duve::fapTypeJericho2 || type == Hardware::Duve::fapTypeJericho3;
  });
}

/// The destination of a nexthop-group source as its record holds it.
std::string nexthopGroupDestination(const Qel::Value& record) {
  const Qel::Value* destination = record.find("destination");
  return fmt::format("destination {} of type {}", numberOf(destination, "destination"),
                     numberOf(destination, "idType"));
}

/// Of each line of the nexthop-group section of `tapagg`: a policy source's destination, with the interfaces bound to
/// its policy; and the destination of a line of tap ports, each tap port that shares the line's groups listed once.
/// Against them what the sources' records hold, where a FAP there has nexthop-group sources (`served`): a line of tap
/// ports stands for the first of them, in the order of their names, that has a record (the others sharing its groups
/// may have destinations of their own), and every tap port with a record is listed. A source that the agent has given
/// no destination (none of its groups has a via, say) has no record, and is answered with none.
void nexthopGroupRows(TestSwitch& sw, const std::vector<std::string>& lines, bool served, Rows& answered, Rows& held) {
  const Qel::Value mivo = served ? sw.read("hardware/duve/mivo") : Qel::Value::map();
  const Qel::Value* policies = mivo.find("policyNexthopGroupDestination");
  const Qel::Value* taps = mivo.find("tapNexthopGroupDestination");
  const auto destinationOf = [](const Qel::Value* records, const std::string& source) {
    const Qel::Value* record = records ? records->find(source) : nullptr;
    return record ? nexthopGroupDestination(*record) : fmt::format("destination {} of type 0", answeredNoDestination);
  };
  for (const auto& [source, record] : membersOf(policies)) {
    held["nexthop-group source " + source] =
        fmt::format("{}, tap ports {}", destinationOf(policies, source), boundIntfs(sw, source));
  }
  for (const auto& [tap, record] : membersOf(taps)) {
    held["nexthop-group tap port " + tap] = "listed";
  }
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() != nexthopGroupFields) {
      answered["nexthop-group line " + line] = "unparsed";
      continue;
    }
    const std::string destination = fmt::format("destination {} of type {}", fields[3], fields[4]);
    if (!fields[1].empty()) {
      const std::string place = "nexthop-group source " + fields[1];
      answered[place] = fmt::format("{}, tap ports {}", destination, fields[5]);
      if (served) {
        held[place] = fmt::format("{}, tap ports {}", destinationOf(policies, fields[1]), boundIntfs(sw, fields[1]));
      }
      continue;
    }
    std::set<std::string> listed;
    for (const std::string& tap : split(fields[5], ',')) {
      if (tap.empty()) {
        continue;
      }
      listed.insert(tap);
      const std::string place = "nexthop-group tap port " + tap;
      answered[place] = answered.contains(place) ? "on a second line" : "listed";
      if (served) {
        held[place] = "listed";
      }
    }
    const auto first = std::ranges::find_if(listed, [&](const std::string& tap) { return taps && taps->find(tap); });
    answered["nexthop-group tap ports " + fields[5]] = destination;
    if (served) {
      held["nexthop-group tap ports " + fields[5]] = destinationOf(taps, first != listed.end() ? *first : "");
    }
  }
}

/// Of each group line (and action set line) of `tapagg`, each tool group line of mode Jericho, and each LAG line: what
/// the answer says that the records hold, and what they hold.
void tapAggRows(TestSwitch& sw, const std::string& answer, Rows& answered, Rows& held) {
  const Qel::Value mivo = sw.read("hardware/duve/mivo");
  const Qel::Value tunnels = sw.read("hardware/duve/tunnel/tapagg");
  const Qel::Value multicast = sw.read(tapAggMulticastPath);
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* systemPorts = status.find("systemPhyPortId");
  const auto outlifOf = [&](const std::string& group) {
    const Qel::Value* map = tunnels.find("groupIdOutlifMap");
    const Qel::Value* entry = map ? map->find(group) : nullptr;
    return entry ? numberOf(entry, "outlif") : noOutlif;
  };
  // The request of each multicast group that the service made, by its multicast id.
  const Qel::Value responses = sw.read("hardware/duve/mcastGroup/status");
  const auto requestOf = [&](const std::string& multicastId) -> const Qel::Value* {
    const Qel::Value* requests = multicast.find("request");
    for (const auto& [key, response] : membersOf(responses.find("response"))) {
      const Qel::Value* id = response.find("multicastId");
      const Qel::Value* success = response.find("success");
      if (id && id->stringValue() == multicastId && success && success->asBool()) {
        return requests ? requests->find(key) : nullptr;
      }
    }
    return nullptr;
  };
  std::size_t section = 0;
  // The destination of the group that the action set lines after it belong to, the ports that it reaches, and the
  // tool ports that the group and its action sets list.
  const Qel::Value* groupDestination = nullptr;
  const Qel::Value* groupRecord = nullptr;
  struct ToolPorts {
    std::string place;
    std::set<std::string> reached;
    std::string listed;
  } toolPorts;
  const auto expectToolPorts = [&] {
    if (!toolPorts.reached.empty()) {
      answered[toolPorts.place] = listedOf(toolPorts.reached, toolPorts.listed);
      held[toolPorts.place] = fmt::format("{}", fmt::join(toolPorts.reached, ","));
    }
    toolPorts = {};
  };
  std::vector<std::string> nexthopGroupLines;
  for (const std::string& line : split(answer, '\n')) {
    if (line == "------") {
      ++section;
      continue;
    }
    const std::vector<std::string> fields = split(line, ';');
    if (section == 2 && !line.empty()) {
      nexthopGroupLines.push_back(line);
      continue;
    }
    if (section == 1 && line.find(':') != std::string::npos) {
      answered[fmt::format("LAG {}", line.substr(0, line.find(':')))] = line.substr(line.find(':') + 1);
      continue;
    }
    // A tool group of mode Jericho: its outlif, and what each of its three multicast groups replicates to.
    if (section == 0 && fields.size() == toolGroupFields) {
      const std::string place = fmt::format("tool group {}", fields[0]);
      answered[place + " > outlif"] = fields[9];
      held[place + " > outlif"] = std::to_string(outlifOf(fields[0]));
      for (const auto& [group, members, what] : toolGroupMembers) {
        const std::set<std::string> ports = requestedPorts(requestOf(fields[group]));
        if (!ports.empty()) {
          answered[fmt::format("{} > {}", place, what)] = listedOf(ports, fields[members]);
          held[fmt::format("{} > {}", place, what)] = fmt::format("{}", fmt::join(ports, ","));
        }
      }
      continue;
    }
    // A group, or an action set, whose list of policy sources is its name, not a list of items.
    if (section != 0 || fields.size() != groupFields) {
      continue;
    }
    const std::string& group = fields[0];
    const bool actionSet = !fields[6].empty() && !fields[6].ends_with(',');
    const Qel::Value* destinations = mivo.find("destination");
    const Qel::Value* record = destinations ? destinations->find(group) : nullptr;
    if (!actionSet) {
      groupDestination = record ? record->find("destination") : nullptr;
      groupRecord = record;
    }
    const std::string place = fmt::format("{} {}", actionSet ? "action set" : "group", group);
    // An action set's line lists its group's source interfaces; its name stands in the place of the policy sources.
    const auto [policySources, sourceIntfs] = groupSources(sw, groupRecord);
    if (!actionSet) {
      answered[place + " > policy sources"] = fields[6];
      held[place + " > policy sources"] = policySources;
    }
    answered[place + " > source interfaces"] = fields[7];
    held[place + " > source interfaces"] = sourceIntfs;
    answered[place + " > destination"] = fmt::format("{} of type {}", fields[1], fields[2]);
    const U64 type = groupDestination ? numberOf(groupDestination, "idType") : 0;
    const U64 number = groupDestination ? numberOf(groupDestination, "destination") : answeredNoDestination;
    held[place + " > destination"] = fmt::format("{} of type {}", number, type);
    answered[place + " > outlif"] = fields[4];
    held[place + " > outlif"] = std::to_string(outlifOf(group));
    const Qel::Value* requests = multicast.find("request");
    const Qel::Value* request = requests ? requests->find(fmt::format("{},{}", tapAggGroupKind, group)) : nullptr;
    if (!actionSet) {
      answered[place + " > ingress replication"] = fields[3];
      held[place + " > ingress replication"] = request && numberOf(request, "featureFlag") == 1 ? "1" : "0";
    }
    // The tool ports list what the configuration names, also one on no FAP (docs/scenarios.md, "tapagg"), which may
    // be more than there are: each port that the group's multicast request replicates to, or its system port
    // destination's port, is among those of the group and of its action sets, whose ports the group's destination
    // reaches too.
    if (actionSet) {
      toolPorts.listed += fields[5];
      continue;
    }
    expectToolPorts();
    toolPorts = {.place = place + " > tool ports", .listed = fields[5]};
    toolPorts.reached = type == multicastType && request ? requestedPorts(request) : std::set<std::string>{};
    for (const auto& [intf, systemPort] : type == systemPortType ? membersOf(systemPorts) : Members{}) {
      if (systemPort.asUnsigned(std::numeric_limits<U32>::max()) == number) {
        toolPorts.reached.insert(intf);
      }
    }
  }
  expectToolPorts();
  nexthopGroupRows(sw, nexthopGroupLines, nexthopGroupsServed(status), answered, held);
  // A LAG is listed once it has a member.
  const Qel::Value lagStatus = sw.read("hardware/duve/lag/duveLagStatus");
  for (const auto& [lag, lagEntry] : membersOf(lagStatus.find("lagStatus"))) {
    std::string members;
    for (const auto& [member, id] : membersOf(lagEntry.find("memberId"))) {
      members += member + ",";
    }
    if (!members.empty()) {
      held[fmt::format("LAG {}", lag)] = members;
    }
  }
}

}  // namespace

void expectSflowAnswersAsHeld(TestSwitch& sw, std::string_view when) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  for (const auto& [id, name] : membersOf(status.find("fapName"))) {
    const std::string text = "sflow " + name.asText();
    const std::string answer = sw.command("DuveMivo::", text);
    expectAlike(answeredSflowRows(answer), chipSflowRows(sw, std::stoull(id), name.asText(), status), when, text,
                answer, "chips");
  }
}

void expectTapAggAnswerAsHeld(TestSwitch& sw, std::string_view when) {
  const std::string answer = sw.command("tapagg", "");
  Rows answered;
  Rows held;
  tapAggRows(sw, answer, answered, held);
  expectAlike(answered, held, when, "tapagg", answer, "records");
}

}  // namespace Faults
