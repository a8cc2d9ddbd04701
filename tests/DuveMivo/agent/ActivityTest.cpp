/*
 * Checks when the agent counts as active and what happens around its cleanup, seen through
 * `active` and `doCleanup` in its status. The first test runs a table of inputs against each
 * hardware flag, with a new switch for every pair. The others take one switch through patches and
 * waits, and use planted values, a change callback or traces to see what the cleanup did and in
 * what order.
 */
#include "platform/entities/MivoStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

const std::string jericho2 = "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]";

Pelto::Ptr<MivoStatus> statusOf(TestSwitch& sw) { return sw.entity<MivoStatus>(mivoStatusPath); }

TEST(Activity, EachInputCountsOnlyUnderItsOwnGate) {
  // What an input needs in order to count: `hardwareReady` that flag, `accelerator` either
  // `configured` or `running`, `either` one of the three flags, `none` no flag at all. With
  // `never`, no flag helps.
  enum Gate { never, hardwareReady, accelerator, either, none };
  const std::pair<const char*, Gate> cases[] = {
      {"hardware/duve/mivo: {}", never},
      {"mirroring/config: {session: {s: {}}}", hardwareReady},
      {"mirroring/hwconfig: {session: {s: {}}}", hardwareReady},
      {"hardware/duve/agentRunnability: {runnable: true}", hardwareReady},
      {"hardware/duve/mivo: {restartInProgress: true}", hardwareReady},
      {"hardware/duve/mivo: {destination: {1: {}}}", hardwareReady},
      {"hardware/duve/mivo: {tapNexthopGroupDestination: {Ethernet1: {}}}", hardwareReady},
      {"hardware/duve/mivo: {tapPort: {Ethernet1: {}}}", hardwareReady},
      {"hardware/duve/mivo: {toolPort: {Ethernet1: {}}}", hardwareReady},
      {"hardware/duve/mivo: {tapTunnel: {Tunnel1: {}}}", hardwareReady},
      {"sflow/hwconfigdir/sflow: {enabled: true}", accelerator},
      {"sflow/hwconfigdir/sampledflowtracker: {enabled: true}", accelerator},
      {"tapagg/pmapgroupconfig/DuveIvrel: {tapAggInternalGroupMap: {p: {}}}", accelerator},
      {"tapagg/pmapgroupconfig/DuveAcl: {tapAggInternalGroupMap: {p: {}}}", never},
      {"flowtracking/input/config/mirrorOnDrop/cli: {enabled: true}", never},
      {"hardware/flowtracking/config/mirrorOnDrop: {tracker: [t]}", never},
      {"{flowtracking/input/config/mirrorOnDrop/cli: {enabled: true}, "
       "hardware/flowtracking/config/mirrorOnDrop: {tracker: [t]}}",
       accelerator},
      {"hardware/dropExport/dropExportHwAgentStatus/DuveMivo: {pbStatus: 0}", accelerator},
      {"postcardtelemetry/activeAgent/postcardTelemetry: {_type: 'Qel::Dir'}", either},
      {"postcardtelemetry/activeAgent/other: {_type: 'Qel::Dir'}", never},
      {"hardware/duve/mivo: {postcardIntf: [Ethernet1]}", either},
      {"hardware/sflowAccel/status/duve: {running: true}", none},
  };
  // No flag, or one of the three. The first decision falls before any component can reconcile the status.
  for (const auto& [input, gate] : cases) {
    for (const std::string flag : {"", "hardwareReady", "configured", "running"}) {
      TestSwitch sw(jericho2);
      // The flags are set before the start, since the checks follow the start without a wait.
      sw.patch(Qel::format("hardware/duve/agentRunnability: {{hardwareReady: {}}}", flag == "hardwareReady"));
      sw.patch(Qel::format("hardware/duve/schanAccelStatus: {{configured: {}, running: {}}}", flag == "configured",
                           flag == "running"));
      sw.start(input);

      // With `running`, the open gate is `accelerator`, so the sFlow input makes the agent active
      // and a mirroring session does not. The empty flag would land on `accelerator` too, which is
      // why the next line tests for it.
      const Gate open = flag == "hardwareReady" ? hardwareReady : accelerator;
      const bool active = gate == none || (!flag.empty() && (gate == open || gate == either));
      EXPECT_EQ(statusOf(sw)->active(), active) << input << " with flag '" << flag << "'";
      // `doCleanup` is 0 while the agent is active and holds a time otherwise.
      EXPECT_EQ(statusOf(sw)->doCleanup() == 0, active) << input << " with flag '" << flag << "'";
    }
  }
}

TEST(Activity, AbsentInputsCountAsFalse) {
  TestSwitch sw("[{name: Fap0, chip: Jericho, ports: Ethernet1-4}]");
  // The null stands for an entity that is not there; the agent must still come to a decision and
  // reach its cleanup.
  sw.start(R"(
    tapagg/pmapgroupconfig/DuveIvrel: null
    sflow/hwconfigdir/sflow: {enabled: true}
    hardware/sflowAccel/status/duve: {running: true}
  )");
  sw.wait(2);
  sw.expect("hardware/duve/mivo: {active: false, doCleanup: 1002}");
}

TEST(Activity, TheCleanupComesBeforeActiveGoesFalse) {
  TestSwitch sw(jericho2);
  sw.start("mirroring/config: {session: {s: {}}}");
  // Planted so that its disappearance at the end shows that the cleanup ran.
  sw.patch("tapagg/componentstatus: {actionSetGroupId: {left: 7}}");
  std::optional<Qel::Seconds> stampWhenInactive;
  // Reads the stamp at the very moment that `active` changes. If `active` went first, this would
  // still see the 0 of the active state and the comparison with 1002 would fail.
  const auto subscription = statusOf(sw)->active.onChange([&] { stampWhenInactive = statusOf(sw)->doCleanup(); });

  sw.patch("mirroring/config: {session: null}");
  sw.wait(2);
  EXPECT_EQ(stampWhenInactive, 1002);
  sw.expect("tapagg/componentstatus: {actionSetGroupId: null}");
}

TEST(Activity, ACleanupOutsideTheActiveRoleKeepsTheComponentStatus) {
  TestSwitch sw(jericho2);
  sw.start();
  // The same planted value as in the test above, but under role 3 it has to survive. The null
  // below expects that the agent has no `veldraChunk` component.
  sw.patch("{sim/switch: {role: 3}, tapagg/componentstatus: {actionSetGroupId: {left: 7}}}");
  sw.wait(2);
  sw.expect(R"(
    tapagg/componentstatus: {actionSetGroupId: {left: 7}}
    sim/agent: {component: {veldraChunk: null}}
  )");
}

TEST(Activity, TurningActiveAfterACleanupRunsThePortMapFanOutOnce) {
  const char* fanOut = "Passing the port map on";
  TestSwitch sw(jericho2);
  sw.start("mirroring/config: {session: {s: {}}}");
  // The capture begins after the start, so a fan-out during the start is not counted.
  const TraceCapture traces("DuveMivo/8");

  // Without a cleanup in between, there is nothing to put back.
  sw.patch("hardware/duve/mivo: {active: false}");
  sw.wait(2);
  sw.patch("mirroring/config: {session: null}");
  sw.wait(6);
  // This zero covers both the forced change of `active` and the cleanup after the session went, so
  // the one counted below belongs to turning active again.
  EXPECT_EQ(traces.count(fanOut), 0U);

  sw.patch("mirroring/config: {session: {s: {}}}");
  sw.wait(6);
  EXPECT_EQ(traces.count(fanOut), 1U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
