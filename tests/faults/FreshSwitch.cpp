// The fresh switch of the comparison with a cold start, and what it takes from the run: the same FAPs, as every change
// of `sim/switch` made them, the simulator's knobs, the agent's inputs, and the choices of the peers that depend on
// the history's order.

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "host/Yaml.h"
#include "tests/faults/OracleParts.h"
#include "tests/faults/Sequences.h"
#include "tests/support/Fixtures.h"

namespace Faults {

namespace {

/// The agent's inputs that the sequences write, in the order in which a fresh switch takes them: the configuration,
/// and the status that the test publishes in the place of other agents. The mirroring agent's stand-in writes
/// `mirroring/hwconfig` and the sessions' part of `mirroring/status` from `mirroring/config`, and the forwarding models
/// of the targets beside those that the test writes, which therefore come after; the test writes the GRE payload type
/// of `mirroring/status`.
const std::vector<std::string> inputPaths{
    "tapagg/cliconfig",
    "tapagg/hwconfig",
    "interface/status/timestamping",
    "timestamp/keyframe/cliconfig",
    "timestamp/keyframe/status",
    "tapagg/intfconfig",
    "tapagg/pmapconfig",
    "tapagg/pmapgroupconfig",
    "trafficPolicies/input/cli",
    "trafficPolicies/intf/input/ivrel",
    "interface/config/tunnel/intf",
    "mirroring/config",
    "mirroring/status",
    "hardware/duve/mirror/acl/config",
    "interface/input/forwardingmodel/mirroring",
    "hardware/duve/mirroringGreTunnel/status",
    "hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel",
    "hardware/duve/duveLagInternalLagConfig/mirroringGreTunnel",
    "flowtracking/input/config/mirrorOnDrop/cli",
    "hardware/flowtracking/config/mirrorOnDrop",
    "sflow/config",
    "sflow/hwconfigdir/sflow",
    "sflow/hwconfigdir/sampledflowtracker",
    "sampledflowtracker/runintfs/requestorintfs",
    "sflow/status",
    "sflow/runintfs/requestorintfs",
    "interface/status/subintf",
    "hardware/duve/tunnel/intfLifFeature/status",
    "hardware/sflowAccel/hwConfig",
    "bridging/config",
    "hardware/sflowAccel/mapping",
    "hardware/sflowAccel/runnability",
    "hardware/sflowAccel/config",
    "hardware/duve/sflowAccel/sflowPPConfig",
    "ip/status",
    "ip6/status",
    "postcardtelemetry/hwCapability",
    "postcardtelemetry/policyconfig",
    "interface/status/eth/vxlan",
    "postcardtelemetry/activeAgent",
    "postcardtelemetry/samplePolicies/input/cli",
    "postcardtelemetry/samplePolicies/intf/input",
    "postcardtelemetry/sampleData",
};

/// The simulator's knobs, each with what it only shows, which a fresh switch makes of its own: the multicast groups,
/// the placed resource entries, the chip driver's requests.
const std::vector<std::pair<std::string, std::vector<std::string>>> knobPaths{
    {"sim/process", {}},
    {"sim/lag", {}},
    {"sim/multicast", {"group"}},
    {"sim/outlif", {}},
    {"sim/tcamService", {}},
    {"sim/nexthopGroup", {}},
    {"sim/recirc", {}},
    {"sim/egressResource", {}},
    {"sim/ipkgv", {}},
    {"sim/resourceTable", {"entry"}},
    {"sim/counterEngine", {}},
    {"sim/coprocessor", {}},
    {"sim/fabric", {"write", "setting"}},
};

}  // namespace

/// The changes of `sim/switch` that a step makes, in their order.
std::vector<Qel::Value> switchChangesOf(const std::string& step) {
  std::vector<Qel::Value> changes;
  const Qel::Value parsed = Host::parseYaml(step);
  for (const char* kind : {"patch", "restart"}) {
    const Qel::Value* body = parsed.find(kind);
    const std::vector<Qel::Value> maps = body && body->isList() ? body->items : std::vector<Qel::Value>{};
    for (const Qel::Value& map : body && body->isMap() ? std::vector<Qel::Value>{*body} : maps) {
      if (const Qel::Value* change = map.find("sim/switch")) {
        changes.push_back(*change);
      }
    }
  }
  return changes;
}

namespace {

/// The types of the policy actions that the sequences write, by action type: a read shows an action without its type,
/// which a patch needs to make it.
const std::map<std::string, std::string> policyActionTypes{
    {"10", "PolicyMap::SetIdentityTag"}, {"11", "PolicyMap::StripHeaderBytes"}, {"25", "PolicyMap::SetHeaderRemove"},
    {"26", "PolicyMap::ActionSet"},      {"33", "PolicyMap::SetMacAddress"},    {"40", "PolicyMap::Sample"}};

/// Names the type of each policy action in `value`, a policy configuration as read.
void typePolicyActions(Qel::Value& value) {
  for (auto& [name, member] : value.members) {
    if (name == "policyAction") {
      for (auto& [type, action] : member.members) {
        const auto known = policyActionTypes.find(type);
        if (known != policyActionTypes.end() && action.isMap() && !action.find("_type")) {
          action.members.insert(action.members.begin(), {"_type", Qel::Value::text(known->second)});
        }
      }
    } else {
      typePolicyActions(member);
    }
  }
}

/// Gives each session of a mirroring configuration the id that the mirroring agent wrote for it.
void pinSessionIds(Qel::Value& config, const Qel::Value& hwConfig) {
  const Qel::Value* written = hwConfig.find("session");
  for (auto& [attribute, sessions] : config.members) {
    if (attribute != "session") {
      continue;
    }
    for (auto& [name, session] : sessions.members) {
      const Qel::Value* writtenSession = written ? written->find(name) : nullptr;
      const Qel::Value* id = writtenSession ? writtenSession->find("id") : nullptr;
      if (!id) {
        continue;
      }
      session.members.erase(std::remove_if(session.members.begin(), session.members.end(),
                                           [](const Qel::Value::Member& member) { return member.first == "id"; }),
                            session.members.end());
      session.add("id", *id);
    }
  }
}

/// Gives the recirculation service the ports that it granted in the run, by client and request: which free port a
/// request gets is the service's choice, and it depends on what came and went before.
void pinRecircPorts(Qel::Value& knobs, const Qel::Value& grants) {
  Qel::Value granted = Qel::Value::map();
  const Qel::Value* clients = grants.find("client");
  for (const auto& [client, dir] : clients ? clients->members : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* byName = dir.find("grant");
    for (const auto& [name, grant] : byName ? byName->members : std::vector<Qel::Value::Member>{}) {
      Qel::Value ports = Qel::Value::list();
      const Qel::Value* recircPorts = grant.find("recircPort");
      for (const auto& [port, flag] : recircPorts ? recircPorts->members : std::vector<Qel::Value::Member>{}) {
        // A port's key reads "FAP,FAP port,core".
        std::istringstream fields(port);
        Qel::Value value = Qel::Value::map();
        std::string field;
        for (const char* name : {"fapId", "fapPortId", "core"}) {
          std::getline(fields, field, ',');
          value.add(name, Qel::Value::number(field));
        }
        ports.items.push_back(std::move(value));
      }
      granted.add(client + "/" + name, std::move(ports));
    }
  }
  std::erase_if(knobs.members, [](const Qel::Value::Member& member) { return member.first == "granted"; });
  knobs.add("granted", std::move(granted));
}

/// Gives the LAG peer the numbers that it gave the run's LAGs and their members: it gives each the lowest free number
/// as it comes, and they came in an order of the history's.
void pinLagNumbers(Qel::Value& knobs, const Qel::Value& lagStatus) {
  Qel::Value numbers = Qel::Value::map();
  Qel::Value memberNumbers = Qel::Value::map();
  const Qel::Value* lags = lagStatus.find("lagStatus");
  for (const auto& [lag, status] : lags && lags->isMap() ? lags->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* destination = status.find("lagDestId");
    const Qel::Value* lagNumber = destination ? destination->find("lagNumber") : nullptr;
    const Qel::Value* number = lagNumber ? lagNumber->find("lagNumber") : nullptr;
    if (number) {
      numbers.add(lag, *number);
    }
    const Qel::Value* members = status.find("memberId");
    for (const auto& [port, id] : members && members->isMap() ? members->asMap() : std::vector<Qel::Value::Member>{}) {
      memberNumbers.add(port, id);
    }
  }
  // Before the members, which bring the LAGs.
  std::erase_if(knobs.members, [](const Qel::Value::Member& member) {
    return member.first == "number" || member.first == "memberNumber";
  });
  knobs.members.insert(knobs.members.begin(), {"memberNumber", std::move(memberNumbers)});
  knobs.members.insert(knobs.members.begin(), {"number", std::move(numbers)});
}

}  // namespace

/// What a fresh switch of the run's FAPs takes from the run. Its FAPs come as the run's did, by every change of
/// `sim/switch` since the run's switch was built and before the agent starts: so each FAP holds the id that it holds in
/// the run, with the holes that FAPs that left made, and each port the system port that the run gave it, which the
/// platform keeps for good. A mirror session holds the id that the mirroring agent gave it in the run, which that agent
/// keeps for as long as the session lives, a recirculation request the ports that the service granted it, a LAG
/// the number that the LAG peer gave it, and the supervisor the role that it has now. Not
/// taken: the fault reports of `sim/interrupt`, which are events of the past, not state.
RunState runState(TestSwitch& run, const std::vector<Qel::Value>& switchChanges) {
  RunState state{.switchChanges = switchChanges};
  // The supervisor's role as it is now: the healing of the settled restart, which is no step of the sequence's, gives
  // the active role back.
  Qel::Value role = Qel::Value::map();
  role.add("role", *run.read("sim/switch").find("role"));
  state.switchChanges.push_back(std::move(role));
  for (const auto& [path, shown] : knobPaths) {
    Qel::Value knobs = run.read(path);
    std::erase_if(knobs.members, [&](const Qel::Value::Member& member) {
      return std::ranges::find(shown, member.first) != shown.end();
    });
    if (path == "sim/recirc") {
      pinRecircPorts(knobs, run.read("hardware/duve/system/recirc/duveMivoGrant"));
    }
    if (path == "sim/lag") {
      pinLagNumbers(knobs, run.read("hardware/duve/lag/duveLagStatus"));
    }
    state.knobs.emplace_back(path, std::move(knobs));
  }
  const Qel::Value hwConfig = run.read("mirroring/hwconfig");
  for (const std::string& path : inputPaths) {
    Qel::Value input = run.read(path);
    if (path == "mirroring/config") {
      pinSessionIds(input, hwConfig);
    }
    typePolicyActions(input);
    state.inputs.emplace_back(path, std::move(input));
  }
  return state;
}

namespace {

/// The text that `make` returns, made in a process of its own; null if that process fails, with the failure, which
/// `what` names, added. One event loop runs at a time, so what plays a switch apart from the run's plays it there.
std::optional<std::string> textApart(const std::function<std::string()>& make, std::string_view what) {
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe to " << what << "'s process: " << std::strerror(errno);
    return std::nullopt;
  }
  std::cout.flush();
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no process for " << what << ": " << std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(out[0]);
    // What `make` throws ends the process here: past this point it would go on with the parent's remaining tests.
    std::string text;
    try {
      text = make();
    } catch (const std::exception& error) {
      std::cout << what << " threw: " << error.what() << std::endl;
      _exit(1);
    } catch (...) {
      std::cout << what << " threw" << std::endl;
      _exit(1);
    }
    for (std::size_t written = 0; written < text.size();) {
      const ssize_t now = write(out[1], text.data() + written, text.size() - written);
      if (now <= 0) {
        _exit(1);
      }
      written += static_cast<std::size_t>(now);
    }
    // Not `HasFailure()`: the process inherits what failed in the run before it.
    std::cout.flush();
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << what << " failed"
                  << (WIFSIGNALED(status) ? fmt::format(", ended by signal {}", WTERMSIG(status)) : "");
    return std::nullopt;
  }
  return text;
}

}  // namespace

/// What a fresh switch of `kind` given `state` holds once its agent has started and settled for `settle` seconds
/// (`wholeSwitchSnapshot`) with its commands' answers (`commandAnswers`), and what it then answers what a user asks
/// (`RunState::asked`). The fresh switch lives in a process of its own, which drops its copy of the run's switch
/// (`run`) first; null if that process fails, with the failure added.
std::optional<HardwareSnapshot> coldStartSnapshot(const SwitchKind& kind, std::unique_ptr<TestSwitch>& run,
                                                  const RunState& state, Qel::Seconds settle) {
  const std::optional<std::string> text = textApart(
      [&] {
        run.reset();
        TestSwitch fresh(fapsYaml(kind));
        for (const Qel::Value& change : state.switchChanges) {
          fresh.inspector().patch("sim/switch", change);
        }
        for (const auto* entities : {&state.knobs, &state.inputs}) {
          for (const auto& [path, value] : *entities) {
            makeHold(fresh, path, value);
          }
        }
        // The stand-ins of other agents answer the inputs from later tasks, as the mirroring agent's forwarding model
        // of a session's targets: once they have, the inputs hold again what the run's hold, whatever the run then did
        // to those answers.
        fresh.loop().settle();
        for (const auto& [path, value] : state.inputs) {
          makeHold(fresh, path, value);
        }
        fresh.start("{}");
        fresh.play(fmt::format("[{{wait: {}}}]", settle));
        HardwareSnapshot snapshot = wholeSwitchSnapshot(fresh);
        snapshot.merge(commandAnswers(fresh));
        if (state.asked) {
          const std::vector<std::string> asks = state.asked(fresh);
          for (std::size_t ask = 0; ask < asks.size(); ++ask) {
            fresh.play(asks[ask]);
            addLeaves(snapshot, askedPlaceOf(ask), fresh.read(state.askedPath));
          }
        }
        std::string text;
        for (const auto& [place, content] : snapshot) {
          text += place;
          text += '\0';
          text += content;
          text += '\0';
        }
        return text;
      },
      "the cold start of the same state");
  if (!text) {
    return std::nullopt;
  }
  HardwareSnapshot snapshot;
  for (std::size_t at = 0; at < text->size();) {
    const std::size_t placeEnd = text->find('\0', at);
    const std::size_t contentEnd = text->find('\0', placeEnd + 1);
    snapshot[text->substr(at, placeEnd - at)] = text->substr(placeEnd + 1, contentEnd - placeEnd - 1);
    at = contentEnd + 1;
  }
  return snapshot;
}

std::optional<std::vector<Qel::Value>> answerApart(TestSwitch& sw, const std::vector<std::string>& asks,
                                                   const std::string& path) {
  const std::optional<std::string> text = textApart(
      [&] {
        std::string answers;
        for (const std::string& steps : asks) {
          sw.play(steps);
          answers += sw.read(path).stringValue();
          answers += '\0';
        }
        return answers;
      },
      "the run's answer to what a user asks");
  if (!text) {
    return std::nullopt;
  }
  std::vector<Qel::Value> answers;
  for (std::size_t at = 0; at < text->size();) {
    const std::size_t end = text->find('\0', at);
    answers.push_back(Host::parseYaml(text->substr(at, end - at)));
    at = end + 1;
  }
  return answers;
}

}  // namespace Faults
