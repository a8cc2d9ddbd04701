#include "tests/faults/Oracle.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/Yaml.h"
#include "platform/duve/FapRevision.h"
#include "platform/entities/VazaVivo.h"
#include "sim/Chips.h"
#include "tests/faults/OracleParts.h"
#include "tests/support/Fixtures.h"

namespace Faults {

/// The switches of the sFlow configuration that turn on a feature that the accelerator may leave to software, by name.
using FeatureSwitches = std::map<std::string_view, bool>;

struct Oracle::State {
  /// Every change of the switch's FAPs since it was built, for a cold start to make the same FAPs.
  std::vector<Qel::Value> switchChanges;
  RunHistory history;
  /// What run time refused of each postcard policy since the agent last started.
  std::map<std::string, PostcardRefusal> refusedPostcard;
  EventorProgramming eventorProgramming;

  /// Whether the agent started on the standby role and waits for the active one, so that its operations do not run.
  bool standby = false;
  /// Whether it waited so all through the last step. The operations that a step's change of families takes down on
  /// the standby role ran in that step until then, and what they asked or gave up stands.
  bool waitedThroughStep = false;
  /// Whether the coprocessor has been away since the agent last started, or since a change of families started its
  /// operations again, so that they have served no FAP.
  bool unservedSinceStart = false;
  /// Whether the agent or its operations started in the step at hand: a restart, a change of families, the active
  /// role that an agent waiting on standby gets, the settled restart.
  bool startedInStep = false;
  /// Whether the operations that stood before the step at hand ran on into it: no restart began it, and the agent did
  /// not wait on the standby role before it.
  bool ranOnInStep = false;

  /// What the step at hand changes of `sim/switch`, and what held before it.
  std::vector<Qel::Value> changes;
  std::pair<std::set<U64>, bool> familiesBefore;
  /// Whether the step replaces in place a FAP without which the families differ: it goes and comes again, so the
  /// families change twice, and the agent starts its operations again though they end as they were.
  bool familiesChangeBetween = false;
  std::set<std::string> heldBefore;
  std::map<std::pair<U64, U64>, std::set<std::string>> portsBefore;
  /// Whether the accelerator ran before the step, under an agent on the active role; and its feature switches and its
  /// list of the features that it leaves to software then.
  bool acceleratorRanBefore = false;
  FeatureSwitches switchesBefore;
  std::vector<U64> inactiveFeaturesBefore;

  /// What the settled restart found before it restarted.
  HardwareSnapshot beforeRestart;
  std::map<std::string, PostcardOutcome> postcardBefore;
  std::set<std::string> postcardCarriersBefore;
  std::map<std::string, U64> epmfBefore;
  std::map<std::string, Sim::ChipStore::Image> txProfilesLeftBefore;
  LagProfiles lagProfilesBefore;
  /// What each parity report's damage spoilt at places that no port holds.
  std::vector<SpoiltPlace> spoiltOfNoPort;

  /// The last cold start, by what it was given (`givenText`): a fresh switch given the same is the same, so the one
  /// right before the settled restart serves after it, where the restart changed none of its inputs.
  std::string lastColdGiven;
  std::optional<HardwareSnapshot> lastCold;
};

namespace {

/// The ids of the FAPs that `changes` replace in place, by another chip or slot: each goes and comes again.
std::set<U16> replacedInPlace(TestSwitch& sw, const std::vector<Qel::Value>& changes) {
  const Qel::Value knobs = sw.read("sim/switch");
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* faps = knobs.find("fap");
  const Qel::Value* ids = status.find("fapId");
  std::set<U16> replaced;
  for (const Qel::Value& change : changes) {
    const Qel::Value* changed = change.find("fap");
    for (const auto& [name, fields] :
         changed && changed->isMap() ? changed->asMap() : std::vector<Qel::Value::Member>{}) {
      const Qel::Value* now = faps ? faps->find(name) : nullptr;
      const Qel::Value* id = ids ? ids->find(name) : nullptr;
      if (!now || !id || !fields.isMap()) {
        continue;
      }
      const auto differs = [&](const char* field) {
        const Qel::Value* to = fields.find(field);
        const Qel::Value* from = now->find(field);
        return to && (!from || to->stringValue() != from->stringValue());
      };
      if (differs("chip") || differs("slot")) {
        replaced.insert(static_cast<U16>(id->asUnsigned(std::numeric_limits<U16>::max())));
      }
    }
  }
  return replaced;
}

/// The ids of the FAPs that `changes` remove: a FAP that comes again under the id has a new chip.
std::set<U16> removed(TestSwitch& sw, const std::vector<Qel::Value>& changes) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* ids = status.find("fapId");
  std::set<U16> gone;
  for (const Qel::Value& change : changes) {
    const Qel::Value* changed = change.find("fap");
    for (const auto& [name, fields] :
         changed && changed->isMap() ? changed->asMap() : std::vector<Qel::Value::Member>{}) {
      const Qel::Value* id = ids ? ids->find(name) : nullptr;
      if (id && fields.isNull()) {
        gone.insert(static_cast<U16>(id->asUnsigned(std::numeric_limits<U16>::max())));
      }
    }
  }
  return gone;
}

/// Whether each of a step's changes of `sim/switch` only gives FAPs other port lists.
bool portListsOnly(const std::vector<Qel::Value>& changes) {
  return std::ranges::all_of(changes, [](const Qel::Value& change) {
    return std::ranges::all_of(change.members, [](const Qel::Value::Member& knob) {
      return knob.first == "fap" && std::ranges::all_of(knob.second.members, [](const Qel::Value::Member& fap) {
               return fap.second.isMap() &&
                      std::ranges::all_of(fap.second.members,
                                          [](const Qel::Value::Member& field) { return field.first == "ports"; });
             });
    });
  });
}

/// Whether `step` changes the FAPs of `sim/switch` before it attaches the coprocessor, if it attaches it at all: the
/// agent hears of the new port lists while the coprocessor is still away. One attached first serves the FAPs before
/// their lists change.
bool fapsChangeBeforeAttach(const std::string& step) {
  const Qel::Value parsed = Host::parseYaml(step);
  const Qel::Value* body = parsed.find("patch");
  std::vector<Qel::Value> maps;
  if (body) {
    maps = body->isList() ? body->items : std::vector<Qel::Value>{*body};
  }
  for (const Qel::Value& map : maps) {
    for (const auto& [path, change] : map.members) {
      const Qel::Value* attached = path == "sim/coprocessor" ? change.find("attached") : nullptr;
      if (attached && attached->stringValue() != "false") {
        return false;
      }
      if (path == "sim/switch" && change.find("fap")) {
        return true;
      }
    }
  }
  return false;
}

/// The switch of the sFlow configuration that turns on each feature that the accelerator may leave to software, by
/// the feature's number. Drop sampling (9) and output on a port-channel (11) are judged from an acceleration
/// configuration of the reporter's own, which nobody writes, and a long header (10) from nothing: a start never finds
/// them configured.
const std::vector<std::pair<U64, std::string_view>> sflowFeatureSwitches{
    {0, "extensionSwitch"},        {1, "extensionRouter"},           {2, "extensionBgp"},
    {3, "extensionMpls"},          {4, "extensionTunnelIpv4Egress"}, {5, "extensionTunnelIpv4Ingress"},
    {6, "extensionVniEgress"},     {7, "extensionVniIngress"},       {8, "inputSubintf"},
    {12, "sampleRateByInterface"}, {13, "interfaceCounters"},
};

/// The feature switches that an sFlow configuration, as read, turns on.
FeatureSwitches featureSwitchesOf(const Qel::Value& config) {
  FeatureSwitches switches;
  for (const auto& [feature, name] : sflowFeatureSwitches) {
    const Qel::Value* on = config.find(name);
    switches[name] = on && on->asBool();
  }
  return switches;
}

/// What a start of the accelerator lists as left to software, given its feature switches: each feature that they turn
/// on and that the accelerator's capabilities do not give as supported, in the order of their numbers.
std::vector<U64> inactiveFeaturesOfStart(TestSwitch& sw, const FeatureSwitches& switches) {
  const Qel::Value capabilities = sw.read("hardware/sflowAccel/capabilities");
  const Qel::Value* supported = capabilities.find("advancedCapabilities");
  std::vector<U64> listed;
  for (const auto& [feature, name] : sflowFeatureSwitches) {
    const Qel::Value* capable = supported ? supported->find(std::to_string(feature)) : nullptr;
    if (switches.at(name) && !(capable && capable->asBool())) {
      listed.push_back(feature);
    }
  }
  return listed;
}

constexpr const char* sflowAccelStatusPath = "hardware/sflowAccel/status/duve";

bool acceleratorRuns(const Qel::Value& status) {
  const Qel::Value* running = status.find("running");
  return running && running->asBool();
}

std::vector<U64> inactiveFeaturesListed(const Qel::Value& status) {
  std::vector<U64> listed;
  const Qel::Value* inactive = status.find("inactiveFeature");
  for (const Qel::Value& feature : inactive && inactive->isList() ? inactive->items : std::vector<Qel::Value>{}) {
    listed.push_back(feature.asUnsigned(std::numeric_limits<U8>::max()));
  }
  return listed;
}

/// The feature switches, `switches` before the step, as the step's patches leave them where one first makes the
/// accelerator not runnable: a patch applies its changes in the order written. None if no patch of the step does.
std::optional<FeatureSwitches> switchesAtStop(FeatureSwitches switches, const std::string& step) {
  const Qel::Value parsed = Host::parseYaml(step);
  const Qel::Value* body = parsed.find("patch");
  for (const Qel::Value& map : !body ? std::vector<Qel::Value>{} : body->isList() ? body->items : std::vector{*body}) {
    for (const auto& [path, change] : map.members) {
      const Qel::Value* runnable = path == "hardware/sflowAccel/runnability" ? change.find("runnable") : nullptr;
      if (runnable && !runnable->asBool()) {
        return switches;
      }
      for (const auto& [name, on] : path == "sflow/config" ? change.members : std::vector<Qel::Value::Member>{}) {
        if (const auto known = switches.find(name); known != switches.end()) {
          known->second = !on.isNull() && on.asBool();
        }
      }
    }
  }
  return std::nullopt;
}

/// While the accelerator runs, its list of the features that it leaves to software is what a start of it lists
/// (`inactiveFeaturesOfStart`); an agent that waits on the standby role runs no accelerator, whatever the status says.
void expectInactiveFeaturesAsStart(TestSwitch& sw) {
  const Qel::Value status = sw.read(sflowAccelStatusPath);
  if (acceleratorRuns(status)) {
    EXPECT_EQ(inactiveFeaturesListed(status), inactiveFeaturesOfStart(sw, featureSwitchesOf(sw.read("sflow/config"))))
        << "the running accelerator lists other features as left to software than a start of it lists, of the "
           "configured ones that its capabilities refuse";
  }
}

/// A stop keeps the accelerator's list as it stood, which the ending's comparison then excuses (`keptOnPurpose`): what
/// a start lists for the feature switches as the stop found them, when a patch makes the accelerator not runnable; as
/// the agent before left it, when a start finds it not runnable (a restart, or a change of families or the active role
/// that starts the agent's operations again); and nothing, when no Jericho2 or Jericho3 FAP is left to run it.
void expectStopKeepsList(TestSwitch& sw, const std::string& step, const FeatureSwitches& switchesBefore,
                         const std::vector<U64>& listedBefore) {
  const Qel::Value status = sw.read(sflowAccelStatusPath);
  if (acceleratorRuns(status)) {
    return;
  }
  const std::set<U64> families = familiesThere(sw).first;
  const std::optional<FeatureSwitches> atStop = switchesAtStop(switchesBefore, step);
  const std::vector<U64> expected =
      !families.contains(Hardware::Duve::fapTypeJericho2) && !families.contains(Hardware::Duve::fapTypeJericho3)
          ? std::vector<U64>{}
      : atStop ? inactiveFeaturesOfStart(sw, *atStop)
               : listedBefore;
  EXPECT_EQ(inactiveFeaturesListed(status), expected)
      << "the accelerator's stop left another list of the features that it leaves to software than it must keep";
}

/// The tunnels' counts that the command line shows, under the feature status.
constexpr const char* mivoStatusPath = "hardware/duve/mivo";
constexpr std::string_view tunnelCounts = "tapTunnelCounterStatus > ";
/// The GRE termination entries, whose counters count each tunnel.
constexpr unsigned greTerminationDatabase = 151;

/// How many requests `tunnelCountsAsked` makes.
constexpr std::size_t tunnelCountRequests = 3;

/// The command line's requests by which a user sees the tunnels' counts on `sw`, each with the traffic that comes
/// before it: the same traffic on every counter of its GRE termination entries, each its own count, by the entry's
/// place as a snapshot names it (its bank by rank, for the TCAM service gives banks first-free), and nothing on the
/// others. The first request is written with a time behind the agent's clock and every stamp, the second resets the
/// counts, and the third is written at a time past every stamp that was there before them; none but the second resets.
std::vector<std::string> tunnelCountsAsked(TestSwitch& sw) {
  std::map<std::tuple<std::string, U64, U64, U64>, std::string> counters;
  const Qel::Value status = sw.read(mivoStatusPath);
  const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* names = duveStatus.find("fapName");
  for (const auto& [id, name] : names && names->isMap() ? names->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value tcam = sw.read("sim/tcam/" + name.asText());
    const Qel::Value* entries = tcam.find("entry");
    std::map<U64, std::set<U64>> banks;
    std::vector<std::tuple<U64, U64, U64>> places;
    for (const Qel::Value& entry : entries && entries->isList() ? entries->asList() : std::vector<Qel::Value>{}) {
      const auto number = [&](const char* field) {
        const Qel::Value* value = entry.find(field);
        return value ? value->asUnsigned(std::numeric_limits<U32>::max()) : 0;
      };
      if (number("database") == greTerminationDatabase) {
        banks[number("core")].insert(number("bank"));
        places.emplace_back(number("core"), number("bank"), number("offset"));
      }
    }
    for (const auto& [core, bank, offset] : places) {
      const auto rank = static_cast<U64>(std::distance(banks[core].begin(), banks[core].find(bank)));
      counters.emplace(std::tuple{name.asText(), core, rank, offset},
                       fmt::format("\"{},{},{}\"", name.asText(), core, bank * VazaVivo::entriesPerBank + offset));
    }
  }
  const auto traffic = [&](U64 first) {
    std::string text;
    U64 packets = first;
    for (const auto& [place, counter] : counters) {
      text +=
          fmt::format("{}{}: {{packets: {}, bytes: {}}}", text.empty() ? "" : ", ", counter, packets, packets * 100);
      ++packets;
    }
    return text;
  };
  const auto seconds = [](const Qel::Value* value) {
    return value ? value->asUnsigned(std::numeric_limits<U32>::max()) : 0;
  };
  const Qel::Value cli = sw.read("tapagg/cliconfig");
  const U64 requested = seconds(cli.find("tapTunnelCounterUpdateRequestTime"));
  U64 latest = std::max(requested, seconds(status.find("tapTunnelCounterUpdatedTime")));
  const Qel::Value* published = status.find("tapTunnelCounterStatus");
  for (const auto& [tunnel, counts] :
       published && published->isMap() ? published->asMap() : std::vector<Qel::Value::Member>{}) {
    latest = std::max(latest, seconds(counts.find("lastChangedTime")));
  }
  // The clock starts far above 2, and a request is one only where its time changes. Each request acts on the reset
  // flag as it stands, which the traffic before it sets, and comes a second after the one before, so that its stamp
  // tells that it was answered.
  const U64 behind = requested == 1 ? 2 : 1;
  const U64 ahead = std::max(latest, behind) + 1;
  const std::array<std::tuple<U64, bool, U64>, tunnelCountRequests> requests{
      {{1, false, behind}, {101, true, ahead}, {201, false, ahead + 1}}};
  std::vector<std::string> asks;
  for (const auto& [first, reset, time] : requests) {
    asks.push_back(
        fmt::format("[{{wait: 1}}, {{patch: {{sim/counterEngine: {{counter: null}}, tapagg/cliconfig: "
                    "{{tapTunnelCounterReset: {}}}}}}},"
                    " {{patch: {{sim/counterEngine: {{counter: {{{}}}}}}}}},"
                    " {{patch: {{tapagg/cliconfig: {{tapTunnelCounterUpdateRequestTime: {}}}}}}}]",
                    reset, traffic(first), time));
  }
  return asks;
}

/// Each tunnel's packets, bytes and last stamp that `snapshot` holds under `status`, the feature status's place, by
/// "tunnel > packets": every tunnel listed has all three.
std::map<std::string, std::string> tunnelCountsOf(const HardwareSnapshot& snapshot, const std::string& status) {
  std::map<std::string, std::string> counts;
  const std::string prefix = status + " > " + std::string(tunnelCounts);
  for (auto at = snapshot.lower_bound(prefix); at != snapshot.end() && at->first.starts_with(prefix); ++at) {
    const std::string rest = at->first.substr(prefix.size());
    const std::string tunnel = rest.substr(0, rest.find(" > "));
    for (const char* field : {"packets", "bytes", "lastChangedTime"}) {
      counts.try_emplace(fmt::format("{} > {}", tunnel, field), "0");
    }
    if (rest.ends_with(" > packets") || rest.ends_with(" > bytes") || rest.ends_with(" > lastChangedTime")) {
      counts[rest] = at->second;
    }
  }
  return counts;
}

/// The time at which the command line's last request was answered, as `snapshot` holds it under `status`.
std::string tunnelCountsStamp(const HardwareSnapshot& snapshot, const std::string& status) {
  const auto found = snapshot.find(status + " > tapTunnelCounterUpdatedTime");
  return found != snapshot.end() ? found->second : "0";
}

/// The place of what the tunnels' counts showed at a request of `tunnelCountsAsked`, in a snapshot that a comparison
/// holds.
std::string askedCountPlace(std::size_t request, const std::string& count) {
  return fmt::format("{} > tunnel counts at request {} > {}", mivoStatusPath, request, count);
}

/// What the tunnels' counts showed at each request of `tunnelCountsAsked`, from `before`, which holds the feature
/// status under `status`, to `after`, which holds what each request left under `askedPlaceOf`: how many tunnels
/// `before` lists that its last request did not stamp; at each request, whether it was answered, which tunnels it
/// listed, how each tunnel's count grew, until the reset, which starts every count from 0 on the run as on a start,
/// and its count as it stands from then on, and whether the request stamped it. The clock is not the same on the two
/// sides: a stamp of the request stands as such, and any other as it is, which no start holds. Without TAP aggregation
/// nothing answers: the last counts stay as they were, and a start publishes none.
HardwareSnapshot tunnelCountsAtRequests(const HardwareSnapshot& before, const std::string& status,
                                        const HardwareSnapshot& after, std::size_t requests) {
  HardwareSnapshot shown;
  std::map<std::string, std::string> was = tunnelCountsOf(before, status);
  std::string stampBefore = tunnelCountsStamp(before, status);
  // Of the counts as they stand, which tell the history, the run must list only the tunnels that its last request
  // stamped, as a start lists none: a request drops the others.
  std::size_t unstamped = 0;
  for (const auto& [count, value] : was) {
    unstamped += count.ends_with(" > lastChangedTime") && value != stampBefore ? 1 : 0;
  }
  shown[fmt::format("{} > tunnels listed that the last request did not stamp", mivoStatusPath)] =
      std::to_string(unstamped);
  for (std::size_t request = 0; request < requests; ++request) {
    const std::string at = askedPlaceOf(request);
    const std::string stamp = tunnelCountsStamp(after, at);
    const bool answered = stamp != stampBefore;
    shown[askedCountPlace(request, "answered")] = answered ? "true" : "false";
    const bool fromReset = request > 0;
    for (const auto& [count, now] : answered ? tunnelCountsOf(after, at) : std::map<std::string, std::string>{}) {
      std::string& place = shown[askedCountPlace(request, count)];
      if (count.ends_with(" > lastChangedTime")) {
        place = now == stamp ? "stamped by the request" : now;
      } else if (fromReset) {
        place = now;
      } else {
        const auto earlier = was.find(count);
        place = std::to_string(std::stoull(now) - (earlier != was.end() ? std::stoull(earlier->second) : 0));
      }
    }
    stampBefore = stamp;
  }
  return shown;
}

/// What the tunnels' counts of `sw` show at the requests of `tunnelCountsAsked`, played in a process of its own that
/// leaves it as it is; nothing if that process fails.
HardwareSnapshot tunnelCountsAtRequests(TestSwitch& sw) {
  HardwareSnapshot now;
  addLeaves(now, mivoStatusPath, sw.read(mivoStatusPath));
  const std::optional<std::vector<Qel::Value>> answers = answerApart(sw, tunnelCountsAsked(sw), mivoStatusPath);
  if (!answers) {
    return {};
  }
  HardwareSnapshot answered;
  for (std::size_t request = 0; request < answers->size(); ++request) {
    addLeaves(answered, askedPlaceOf(request), (*answers)[request]);
  }
  return tunnelCountsAtRequests(now, mivoStatusPath, answered, tunnelCountRequests);
}

/// All that a fresh switch is given, as text: what it takes from the run and how long it settles.
std::string givenText(const RunState& state, Qel::Seconds settle) {
  std::string text = fmt::format("settle {}\n", settle);
  for (const Qel::Value& change : state.switchChanges) {
    text += change.stringValue() + "\n";
  }
  for (const auto* entities : {&state.knobs, &state.inputs}) {
    for (const auto& [path, value] : *entities) {
      text += path + " " + value.stringValue() + "\n";
    }
  }
  return text + state.askedPath;
}

/// Whether a snapshot's place is of the hardware (`hardwareSnapshot`, and the Eventor engines), which a user does not
/// read but through the commands.
bool isHardwarePlace(const std::pair<const std::string, std::string>& entry) {
  const std::string& place = entry.first;
  return place.starts_with("chip ") || place.starts_with("tcam ") || place.starts_with("hardware/duve/shared-table/") ||
         place.starts_with("sim/eventor/");
}

}  // namespace

Oracle::Oracle(const SwitchKind& kind) : kind_(kind), state_(std::make_unique<State>()) {}

Oracle::~Oracle() = default;

void Oracle::beforeStep(TestSwitch& sw, const std::string& step) {
  State& s = *state_;
  if (step.starts_with("{restart:")) {
    s.refusedPostcard.clear();
  }
  s.changes = switchChangesOf(step);
  s.familiesBefore = familiesThere(sw);
  const std::set<U16> replaced = replacedInPlace(sw, s.changes);
  s.familiesChangeBetween =
      std::ranges::any_of(replaced, [&](U16 fap) { return familiesThere(sw, fap) != s.familiesBefore; });
  s.heldBefore = !s.changes.empty() ? portPlacesHeld(sw) : std::set<std::string>{};
  s.portsBefore = !s.changes.empty() ? portsByCore(sw) : std::map<std::pair<U64, U64>, std::set<std::string>>{};
  // The chip goes also with a FAP that is removed. A queue pair that a port left while what clears it could not run
  // still leads to its channel there, as one that a port holds does.
  std::set<U16> chipsGo = replaced;
  chipsGo.merge(removed(sw, s.changes));
  std::set<std::string> places;
  if (!chipsGo.empty()) {
    places = s.heldBefore;
    places.insert(s.history.leftByRestart.begin(), s.history.leftByRestart.end());
    places.insert(s.history.clearingHeld.begin(), s.history.clearingHeld.end());
  }
  for (const std::string& place : places) {
    unsigned fap = 0;
    if (std::sscanf(place.c_str(), "qpair %u", &fap) != 1 || !chipsGo.contains(static_cast<U16>(fap))) {
      continue;
    }
    if (const auto channel = recycleChannelOf(sw, place)) {
      s.history.channelsOfReplacedChips[place] = *channel;
    }
  }
  const Qel::Value accelStatus = sw.read(sflowAccelStatusPath);
  s.acceleratorRanBefore = acceleratorRuns(accelStatus) && !s.standby;
  s.switchesBefore = featureSwitchesOf(sw.read("sflow/config"));
  s.inactiveFeaturesBefore = inactiveFeaturesListed(accelStatus);
}

void Oracle::afterStep(TestSwitch& sw, const std::string& step) {
  State& s = *state_;
  RunHistory& history = s.history;
  std::set<std::string>& leftByRestart = history.leftByRestart;
  const bool restarts = step.starts_with("{restart:");
  const bool familiesChange = familiesThere(sw) != s.familiesBefore || s.familiesChangeBetween;
  const std::set<std::string> heldAfter = !s.changes.empty() || !leftByRestart.empty() || !history.clearingHeld.empty()
                                              ? portPlacesHeld(sw)
                                              : std::set<std::string>{};
  std::set<std::string> left;
  std::ranges::set_difference(s.heldBefore, heldAfter, std::inserter(left, left.end()));
  // What clears a place that a port left runs on the coprocessor, after the step: a restart of the agent or of its
  // operations drops what waits there.
  const Qel::Value coprocessor = sw.read("sim/coprocessor");
  const Qel::Value* hold = coprocessor.find("hold");
  const Qel::Value* attached = coprocessor.find("attached");
  const bool detached = attached && attached->stringValue() == "false";
  const bool coprocessorRuns = !(hold && hold->stringValue() == "true") && !detached;
  // An agent whose operations started on the standby role runs nothing until the active role comes, and then starts
  // as a restart does: a role that goes to standby at run time is ignored, but a change of families starts the
  // operations again, and they then wait too.
  const Qel::Value switchKnobs = sw.read("sim/switch");
  const Qel::Value* role = switchKnobs.find("role");
  const bool waitedBefore = s.standby;
  s.standby = role && role->stringValue() == "3" && (s.standby || restarts || familiesChange);
  s.waitedThroughStep = s.standby && (waitedBefore || restarts);
  s.startedInStep = restarts || familiesChange || (waitedBefore && !s.standby);
  s.ranOnInStep = !restarts && !waitedBefore;
  // A change of families starts the operations again a turn of the loop after the step, as a restart does, and so
  // does the active role for an agent that waited on the standby one.
  const bool unservedBefore = s.unservedSinceStart;
  s.unservedSinceStart = detached && (s.unservedSinceStart || restarts || familiesChange || waitedBefore);
  std::set<std::string>& clearingHeld = history.clearingHeld;
  // So does a FAP that leaves or comes again while the coprocessor holds or is away: what was made for it goes to no
  // FAP. A FAP that only lists other ports meanwhile has the places that they left cleared once the coprocessor runs,
  // but for one that the agent has not served since it or its operations started: it wrote nothing there, and the FAP
  // comes to it as to a start, which writes only where a port is; also when the step attaches the coprocessor after
  // the port lists.
  if (restarts || familiesChange || s.standby ||
      (!coprocessorRuns && (!portListsOnly(s.changes) || s.unservedSinceStart)) ||
      (unservedBefore && fapsChangeBeforeAttach(step))) {
    leftByRestart.merge(clearingHeld);
    leftByRestart.insert(left.begin(), left.end());
    clearingHeld.clear();
    if (!s.changes.empty()) {
      const auto portsAfter = portsByCore(sw);
      for (const auto& row : history.ireCtxtRowsAtNote) {
        const std::pair<U64, U64> core{std::get<0>(row), std::get<1>(row)};
        const auto before = s.portsBefore.find(core);
        const auto after = portsAfter.find(core);
        if ((before == s.portsBefore.end()) != (after == portsAfter.end()) ||
            (before != s.portsBefore.end() && before->second != after->second)) {
          history.rowsOfRelistedCores.insert(row);
        }
      }
    }
  } else if (!coprocessorRuns) {
    // Inserted, not merged: the places stay in `left` for the rule below.
    clearingHeld.insert(left.begin(), left.end());
  } else if (step.starts_with("{wait:")) {
    clearingHeld.clear();
  }
  // Mirroring serves no Jericho2 FAP beside a Jericho3 FAP: such a FAP keeps what mirroring wrote there, and what a
  // port list leaves at its FAP ports and queue pairs meanwhile nothing clears.
  if (s.familiesBefore.first.contains(Hardware::Duve::fapTypeJericho3)) {
    for (const std::string& place : left) {
      unsigned fap = 0;
      const Sim::ChipStore* chip =
          (place.starts_with("port ") || place.starts_with("qpair ")) && std::sscanf(place.c_str(), "%*s %u", &fap) == 1
              ? sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)))
              : nullptr;
      if (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho2) {
        leftByRestart.insert(place);
      }
    }
  }
  std::erase_if(leftByRestart, [&](const std::string& place) { return heldAfter.contains(place); });
  std::erase_if(clearingHeld, [&](const std::string& place) { return heldAfter.contains(place); });
  if (s.acceleratorRanBefore) {
    expectStopKeepsList(sw, step, s.switchesBefore, s.inactiveFeaturesBefore);
  }
  for (Qel::Value& change : s.changes) {
    s.switchChanges.push_back(std::move(change));
  }
  s.changes.clear();
}

void Oracle::noteStep(TestSwitch& sw) {
  noteRefusedPostcardIntfs(sw, state_->refusedPostcard);
  noteHistory(sw, state_->waitedThroughStep, state_->startedInStep, state_->ranOnInStep, state_->history);
  expectOwnSessionOfEachCollectorPort(sw);
  noteEventorProgramming(sw, state_->eventorProgramming);
  state_->startedInStep = false;
  state_->ranOnInStep = false;
  if (!state_->standby) {
    expectInactiveFeaturesAsStart(sw);
  }
}

void Oracle::beforeRestart(TestSwitch& sw) {
  State& s = *state_;
  // The healing gave the active role back: an agent that waited on the standby role has started by now, and kept or
  // given up what the earlier agent left, which the history notes as it does after a step.
  s.standby = false;
  s.waitedThroughStep = false;
  noteHistory(sw, false, false, false, s.history);
  noteEventorProgramming(sw, s.eventorProgramming);
  // What the restart then gives is judged against what was noted here.
  s.startedInStep = true;
  s.beforeRestart = hardwareSnapshot(sw);
  s.beforeRestart.merge(peerSnapshot(sw));
  s.beforeRestart.merge(tunnelCountsAtRequests(sw));
  s.postcardBefore = postcardOutcomes(sw);
  s.postcardCarriersBefore = postcardCarriers(sw);
  s.epmfBefore = publishedEpmfProfiles(sw);
  s.txProfilesLeftBefore = txProfilesLeft(sw, s.history.leftByRestart, s.beforeRestart);
  s.lagProfilesBefore = lagProfiles(sw);
}

void Oracle::expectRestartKeeps(TestSwitch& sw) {
  State& s = *state_;
  HardwareSnapshot& before = s.beforeRestart;
  HardwareSnapshot restarted = hardwareSnapshot(sw);
  restarted.merge(peerSnapshot(sw));
  // A restart keeps the tunnels and how their counts grow, though not their totals.
  restarted.merge(tunnelCountsAtRequests(sw));
  exceptRefusedPostcardPolicies(sw, s.postcardBefore, s.refusedPostcard, s.postcardCarriersBefore, before, restarted);
  exceptRenumberedEpmfProfiles(sw, s.epmfBefore, before, restarted);
  exceptTxProfilesLeft(sw, s.history.leftByRestart, s.txProfilesLeftBefore, before, restarted);
  exceptWaitingThresholds(sw, s.eventorProgramming, before, restarted);
  exceptLagProfilesChosenAnew(sw, s.lagProfilesBefore, before, restarted);
  EXPECT_TRUE(before == restarted) << "the settled restart changed the hardware or the peers:\n"
                                   << differences(sw, before, restarted);
  s.refusedPostcard.clear();
}

void Oracle::expectChipViewsAsHeld(TestSwitch& sw, std::string_view when) {
  const Qel::Value coprocessor = sw.read("sim/coprocessor");
  const Qel::Value* hold = coprocessor.find("hold");
  const Qel::Value* attached = coprocessor.find("attached");
  const Qel::Value mivo = sw.read(mivoStatusPath);
  const Qel::Value* active = mivo.find("active");
  if (state_->standby || (hold && hold->stringValue() == "true") || (attached && attached->stringValue() == "false") ||
      !active || !active->asBool()) {
    return;
  }
  expectMirroringAnswersAsHeld(sw, when);
  expectSflowAnswersAsHeld(sw, when);
}

void Oracle::noteSpoiltPlaces(const std::vector<SpoiltPlace>& places) {
  state_->spoiltOfNoPort.insert(state_->spoiltOfNoPort.end(), places.begin(), places.end());
}

/// But for the numbers that a start gives out afresh and what the run keeps on purpose.
void Oracle::expectAsColdStart(std::unique_ptr<TestSwitch>& sw, Qel::Seconds settle, std::string_view when,
                               Compared compared) {
  const RunHistory& history = state_->history;
  HardwareSnapshot run = wholeSwitchSnapshot(*sw);
  run.merge(commandAnswers(*sw));
  // A start runs the same code, so the answers are also held against what they restate.
  expectMirroringAnswersAsHeld(*sw, when);
  expectSflowAnswersAsHeld(*sw, when);
  expectTapAggAnswerAsHeld(*sw, when);
  RunState state = runState(*sw, state_->switchChanges);
  if (std::optional<Qel::Value> kept = recircRequestsKept(*sw, history)) {
    state.inputs.emplace_back("hardware/duve/system/recirc/duveMivoRequest", std::move(*kept));
  }
  if (std::optional<Qel::Value> kept = inLifRequestsKept(*sw, history)) {
    state.inputs.emplace_back(inLifRequestPath, std::move(*kept));
  }
  if (std::optional<Qel::Value> kept = sflowMappingKept(*sw, history)) {
    state.inputs.emplace_back(sflowPPMappingPath, std::move(*kept));
  }
  // The tunnels' counts are running totals of what each tunnel's entries counted since it came, or since a reset, as
  // of the last time that the command line asked; a start publishes none until it is asked, and clears its entries'
  // counters. No start can tell the totals, but both switches tell what the same requests show, given the same traffic
  // before each: the same tunnels listed and stamped, each tunnel's count grown on the run by what the fresh switch
  // counts, and after a reset the same counts.
  state.asked = tunnelCountsAsked;
  state.askedPath = mivoStatusPath;
  const std::string given = givenText(state, settle);
  std::optional<HardwareSnapshot> cold = given == state_->lastColdGiven ? state_->lastCold : std::nullopt;
  if (!cold) {
    cold = coldStartSnapshot(kind_, sw, state, settle);
  }
  if (!cold) {
    return;
  }
  state_->lastColdGiven = given;
  state_->lastCold = cold;
  run.merge(tunnelCountsAtRequests(*sw));
  cold->merge(tunnelCountsAtRequests({}, mivoStatusPath, *cold, tunnelCountRequests));
  std::erase_if(*cold, [](const auto& entry) { return entry.first.starts_with(std::string(askedPlace) + " "); });
  for (auto entry = run.begin(); entry != run.end();) {
    const auto there = cold->find(entry->first);
    if (keptOnPurpose(*sw, history, entry->first) && (there == cold->end() || there->second == "0")) {
      if (there != cold->end()) {
        cold->erase(there);
      }
      entry = run.erase(entry);
    } else {
      ++entry;
    }
  }
  std::erase_if(run, [](const auto& entry) { return isCountOrTime(entry.first); });
  std::erase_if(*cold, [](const auto& entry) { return isCountOrTime(entry.first); });
  exceptRefusedPostcardPolicies(*sw, run, *cold);
  exceptAnswersOfPoliciesOnNoPort(*sw, state_->refusedPostcard, run, *cold);
  exceptPortPlacesKept(*sw, history.leftByRestart, run, *cold);
  exceptLeftOnPurpose(*sw, history, run, *cold);
  exceptEnginesWithoutEventorPort(*sw, run, *cold);
  exceptOtherFamilyBuilders(*sw, run, *cold);
  exceptLagOwnersChosenElsewhere(*sw, run, *cold);
  exceptSpoiltPlacesOfNoPort(*sw, state_->spoiltOfNoPort, run, *cold);
  renameEpmfProfilesAs(*sw, run, *cold);
  if (compared == Compared::recordsAndAnswers) {
    std::erase_if(run, isHardwarePlace);
    std::erase_if(*cold, isHardwarePlace);
  }
  const HardwareSnapshot renamedRun = renumbered(run, coldStartNumbers);
  const HardwareSnapshot renamedCold = renumbered(*cold, coldStartNumbers);
  if (renamedRun == renamedCold) {
    return;
  }
  // What differs whatever the numbering comes first: a real difference also moves the names of what it touches.
  const HardwareSnapshot maskedRun = renumbered(run, coldStartNumbers, true);
  const HardwareSnapshot maskedCold = renumbered(*cold, coldStartNumbers, true);
  ADD_FAILURE() << when
                << ", the switch differs from a cold start of the same state (before: the run, after: the cold start)."
                << "\nWhatever the numbering (how many places hold each):\n"
                << (maskedRun == maskedCold ? "  nothing: the same places hold numbers, but no renaming makes the "
                                              "numbers stand together as they do in the cold start\n"
                                            : differences(*sw, maskedRun, maskedCold))
                << "Numbered:\n"
                << differences(*sw, renamedRun, renamedCold);
}

}  // namespace Faults
