// What a user reads of the agent's commands, as a snapshot's leaves: each line of an answer under a place named by
// what the line is of, and each number that a start gives out in an order of its own as a leaf of its own, so that
// the comparison with a cold start renames it as it renames the records that hold it (Renamings.cpp).

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/faults/OracleParts.h"
#include "tests/support/Fixtures.h"

namespace Faults {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    parts.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) {
      return parts;
    }
    at = next + 1;
  }
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

namespace {

/// The cells of a table's row, `| a | b |`, trimmed.
std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> parts = split(row, '|');
  std::vector<std::string> cells;
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    cells.push_back(trimmed(parts[i]));
  }
  return cells;
}

/// The fields of a line of the `tapagg` answer after its first, by the leaf that each takes: a destination's number
/// stands under its type, which the next field holds.
constexpr std::string_view destinationField = "destination";
constexpr std::string_view typeField = "type";
/// A group or action set: its destination, ingress replication, outlif and lists.
const std::vector<std::string_view> groupFields{destinationField, typeField,    "ingress replication",
                                                "outlif",         "tool ports", "policy sources or action set",
                                                "sources"};
/// A tool group of mode Jericho, with its three multicast groups.
const std::vector<std::string_view> toolGroupFields{"name",
                                                    destinationField,
                                                    typeField,
                                                    "ingress replication",
                                                    "egress truncation group",
                                                    "egress truncation group > ingress replication",
                                                    "not egress truncation group",
                                                    "not egress truncation group > ingress replication",
                                                    "outlif",
                                                    "members",
                                                    "egress truncation members",
                                                    "not egress truncation members",
                                                    "bound interfaces"};
/// A nexthop-group source.
const std::vector<std::string_view> nexthopSourceFields{"policy source", "nexthop groups", destinationField,
                                                        typeField,       "tap ports",      "vias"};

/// Adds a line's fields, each ended by `;`, under `place`, by `names`; false if the line has other fields.
bool addFields(HardwareSnapshot& snapshot, const std::string& place, const std::vector<std::string>& fields,
               const std::vector<std::string_view>& names) {
  // The first field names the line, and the last `;` ends an empty one.
  if (fields.size() != names.size() + 2) {
    return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == destinationField) {
      snapshot[fmt::format("{} > {} > {}", place, destinationField, fields[i + 2])] = fields[i + 1];
    } else if (names[i] != typeField) {
      snapshot[fmt::format("{} > {}", place, names[i])] = fields[i + 1];
    }
  }
  return true;
}

/// `tapagg`: each group (and action set, by its own group id) with its destination under its type, its outlif and
/// its lists; each tool group of mode Jericho with its three multicast groups; each LAG with its members; each
/// nexthop-group source with its destination under its type.
void addTapAggAnswer(HardwareSnapshot& snapshot, const std::string& place, const std::string& answer) {
  std::size_t section = 0;
  for (const std::string& line : split(answer, '\n')) {
    if (line.empty()) {
      continue;
    }
    if (line == "------") {
      ++section;
      continue;
    }
    const std::vector<std::string> fields = split(line, ';');
    const std::string group = fmt::format("{} > group > {}", place, fields[0]);
    const bool added = section == 0 ? addFields(snapshot, group, fields, groupFields) ||
                                          addFields(snapshot, group, fields, toolGroupFields)
                       : section == 2 ? addFields(snapshot, fmt::format("{} > nexthop source > {}", place, fields[0]),
                                                  fields, nexthopSourceFields)
                                      : false;
    if (section == 1 && line.find(':') != std::string::npos) {
      snapshot[fmt::format("{} > lag > {}", place, line.substr(0, line.find(':')))] = line.substr(line.find(':') + 1);
    } else if (!added) {
      snapshot[fmt::format("{} > section {} > {}", place, section, line)] = "unparsed";
    }
  }
}

/// `mirroring FAP`: each source and direction with its destination, a LAG's number and a tunnel's outlif apart, its
/// probability and the next hops that follow it.
void addMirroringAnswer(HardwareSnapshot& snapshot, const std::string& place, const std::string& answer) {
  std::string row;
  for (const std::string& line : split(answer, '\n')) {
    const std::vector<std::string> columns = cells(line);
    if (columns.size() != 4) {
      if (!line.empty()) {
        snapshot[fmt::format("{} > {}", place, line)] = "unparsed";
      }
      continue;
    }
    if (columns[0] == "NextHop" && !row.empty()) {
      std::string& hops = snapshot[row + " > next hops"];
      hops += columns[1] + ",";
      continue;
    }
    row = fmt::format("{} > {} > {}", place, columns[0], columns[2]);
    std::string destination = columns[1];
    if (const std::size_t lag = destination.find("LagId:"); lag != std::string::npos) {
      snapshot[row + " > lag"] = destination.substr(lag + 6);
      destination = trimmed(destination.substr(0, lag));
    }
    if (destination.starts_with("TunnelId:0x")) {
      snapshot[row + " > tunnel outlif"] = std::to_string(std::stoull(destination.substr(9), nullptr, 16));
      destination = "a tunnel";
    }
    snapshot[row + " > destination"] = destination;
    snapshot[row + " > probability"] = columns[3];
  }
}

/// `sflow FAP`: each sampled interface (a LAG with its member) and direction with the rest of its row.
void addSflowAnswer(HardwareSnapshot& snapshot, const std::string& place, const std::string& answer) {
  for (const std::string& line : split(answer, '\n')) {
    const std::vector<std::string> columns = cells(line);
    const auto direction =
        std::ranges::find_if(columns, [](const std::string& cell) { return cell == "ingress" || cell == "egress"; });
    if (direction == columns.end()) {
      if (!line.empty()) {
        snapshot[fmt::format("{} > {}", place, line)] = "unparsed";
      }
      continue;
    }
    const std::vector<std::string> key(columns.begin(), direction + 1);
    const std::vector<std::string> rest(direction + 1, columns.end());
    snapshot[fmt::format("{} > {}", place, fmt::join(key, " > "))] = fmt::format("{}", fmt::join(rest, " "));
  }
}

constexpr std::array txTitles{txPortProfilesTitle, txActionsTitle, txMappingTitle};

/// The TX profiles of one core as the egress table shows them: each row's other columns by its first column, by table.
using TxTables = std::map<std::string_view, std::map<U64, std::vector<std::string>>>;

/// Whether a TX profile is one that a session may take, 1 to 6: 0 is egress sFlow's whole port, 7 none.
bool sessionsProfile(const std::string& profile) {
  return profile.size() == 1 && profile[0] >= '1' && profile[0] <= '6';
}

/// A session's TX action as the answer's columns show it, probability (or index), crop, FTMH and recycle command, with
/// the command, which the agent makes the number of its profile, said as "its own" where it is. Nothing where the
/// columns are not those of an action, or the command is another.
std::optional<std::string> sessionsAction(const std::vector<std::string>& columns, U64 profile) {
  if (columns.size() != 4 || !columns[0].starts_with("0x") || columns[3] != std::to_string(profile)) {
    return std::nullopt;
  }
  return fmt::format("{} {} {} its own", columns[0], columns[1], columns[2]);
}

/// Adds one core's tables. A start numbers the TX profiles that sessions take first-free, in an order of its own, so
/// each such profile is a leaf of its own, `profile` at a port, or an element that keys its mapping row, which the
/// renamings rename one to one; profiles 0 and 7 stand as they are, apart. A port whose VLAN indexes all hold one
/// profile is one row.
void addTxTables(HardwareSnapshot& snapshot, const std::string& place, const TxTables& tables) {
  const auto rows = [&](std::string_view title) {
    const auto found = tables.find(title);
    return found != tables.end() ? found->second : std::map<U64, std::vector<std::string>>{};
  };
  const auto addProfile = [&](const std::string& at, const std::string& profile) {
    snapshot[sessionsProfile(profile) ? at + " > profile" : at] = profile;
  };
  for (const auto& [port, profiles] : rows(txPortProfilesTitle)) {
    const std::string at = fmt::format("{} > {} > {}", place, txPortProfilesTitle, port);
    if (!profiles.empty() && std::ranges::all_of(profiles, [&](const std::string& p) { return p == profiles[0]; })) {
      addProfile(at, profiles[0]);
      continue;
    }
    for (std::size_t vid = 0; vid < profiles.size(); ++vid) {
      addProfile(fmt::format("{} > VID({})", at, vid), profiles[vid]);
    }
  }
  // A session's profile is told by the ports that send with it and by the mirror code that its recycle command maps
  // to, and its action by its profile, a leaf of its own that the renamings rename as they rename the profile at the
  // ports: each session keeps its own probability, crop and FTMH.
  for (const auto& [profile, columns] : rows(txActionsTitle)) {
    const std::string number = std::to_string(profile);
    const std::optional<std::string> own = sessionsProfile(number) ? sessionsAction(columns, profile) : std::nullopt;
    snapshot[sessionsProfile(number) ? fmt::format("{} > {} > {}", place, txActionsTitle, number)
                                     : fmt::format("{} > {} of profile {}", place, txActionsTitle, number)] =
        own ? *own : fmt::format("{}", fmt::join(columns, " "));
  }
  for (const auto& [command, columns] : rows(txMappingTitle)) {
    const std::string number = std::to_string(command);
    const std::string at = sessionsProfile(number)
                               ? fmt::format("{} > {} > {}", place, txMappingTitle, number)
                               : fmt::format("{} > {} of command {}", place, txMappingTitle, number);
    snapshot[at] = fmt::format("{}", fmt::join(columns, " "));
  }
}

/// `mirroring egress table FAP`: each core's tables (`addTxTables`).
void addEgressTableAnswer(HardwareSnapshot& snapshot, const std::string& place, const std::string& answer) {
  std::map<std::string, TxTables> cores;
  std::string_view table;
  std::string core;
  for (const std::string& line : split(answer, '\n')) {
    const std::vector<std::string> columns = split(trimmed(line), '\t');
    if (const auto title = std::ranges::find(txTitles, trimmed(line)); title != txTitles.end()) {
      table = *title;
    } else if (columns.size() == 1 && columns[0].find('.') != std::string::npos) {
      core = columns[0];
    } else if (columns.size() > 1 && !columns[0].empty() && std::isdigit(static_cast<unsigned char>(columns[0][0]))) {
      std::vector<std::string>& rest = cores[core][table][std::stoull(columns[0])];
      for (std::size_t i = 1; i < columns.size(); ++i) {
        rest.push_back(trimmed(columns[i]));
      }
    } else if (!trimmed(line).empty() && !trimmed(line).starts_with("---") && columns.size() == 1) {
      snapshot[fmt::format("{} > {}", place, line)] = "unparsed";
    }
  }
  for (const auto& [name, tables] : cores) {
    addTxTables(snapshot, fmt::format("{} > {}", place, name), tables);
  }
}

}  // namespace

std::optional<AnsweredTxProfiles> answeredTxProfiles(const std::string& place) {
  constexpr std::string_view prefix = "command mirroring egress table ";
  const std::vector<std::string> elements = split(place, '>');
  if (!place.starts_with(prefix) || elements.size() < 4 || trimmed(elements[2]) != txPortProfilesTitle) {
    return std::nullopt;
  }
  const std::string core = trimmed(elements[1]);
  const std::size_t dot = core.rfind('.');
  if (dot == std::string::npos) {
    return std::nullopt;
  }
  return AnsweredTxProfiles{
      .row = fmt::format("{} > {} > {} > {}", trimmed(elements[0]), core, txPortProfilesTitle, trimmed(elements[3])),
      .fap = core.substr(0, dot),
      .core = std::stoull(core.substr(dot + 1)),
      .fapPort = std::stoull(trimmed(elements[3]))};
}

HardwareSnapshot commandAnswers(TestSwitch& sw) {
  HardwareSnapshot snapshot;
  addTapAggAnswer(snapshot, "command tapagg", sw.command("tapagg", ""));
  const Qel::Value knobs = sw.read("sim/switch");
  const Qel::Value* faps = knobs.find("fap");
  for (const auto& [name, fap] : faps && faps->isMap() ? faps->asMap() : std::vector<Qel::Value::Member>{}) {
    for (const auto& [view, add] : {std::pair{"mirroring", &addMirroringAnswer}, {"sflow", &addSflowAnswer}}) {
      const std::string text = fmt::format("{} {}", view, name);
      add(snapshot, "command " + text, sw.command("DuveMivo::", text));
    }
    const std::string text = fmt::format("mirroring egress table {}", name);
    addEgressTableAnswer(snapshot, "command " + text, sw.command("DuveMivo::", text));
  }
  return snapshot;
}

}  // namespace Faults
