#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/ChipGates.h"
#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/agent/MountTable.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace Hardware::Duve::Mivo {
namespace {

const std::string jericho2 = "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]";

std::string openGates(FapType mode, const std::vector<FapType>& faps) {
  Status status;
  status.oldestFapInSystemIs(mode);
  for (const FapType type : faps) {
    status.fapTypeIs(FapId(status.fapType.size()), type);
    status.fapRevMajorIs(static_cast<FapRevMajor>(status.fapType.size()), type);
  }
  const ChipGates gates = ChipGates::of(status);
  return std::string(gates.jericho2 ? "j2 " : "") + (gates.jericho2OrJericho3 ? "j2|j3 " : "") +
         (gates.commandRing ? "ring " : "") + (gates.tapStreams ? "streams " : "") +
         (gates.tapAggSm ? "tapAggSm " : "");
}

TEST(ChipGates, FollowTheModeAndTheFamiliesPresent) {
  EXPECT_EQ(openGates(fapTypeJericho, {fapTypeJericho}), "ring tapAggSm ");
  EXPECT_EQ(openGates(fapTypeJericho2, {fapTypeJericho2}), "j2 j2|j3 ring streams ");
  EXPECT_EQ(openGates(fapTypeJericho3, {fapTypeJericho3}), "j2|j3 ring streams ");
  EXPECT_EQ(openGates(fapTypeJericho, {fapTypeJericho, fapTypeJericho2}), "j2 j2|j3 ring tapAggSm ");
  // In mode Jericho the TAP state machine serves every FAP; the stream machines would take the same ports.
  EXPECT_EQ(openGates(fapTypeJericho, {fapTypeJericho, fapTypeJericho3}), "j2|j3 ring tapAggSm ");
  EXPECT_EQ(openGates(fapTypeUnknown, {}), "");
  // The components of a Jericho2 FAP need the ring before the mode is known, too.
  EXPECT_EQ(openGates(fapTypeUnknown, {fapTypeJericho2}), "j2 j2|j3 ring ");

  const AgentBase::Process simulation({.env = {{"SIMULATION_VMID", ""}}});
  EXPECT_EQ(openGates(fapTypeUnknown, {}), "tapAggSm ");
  EXPECT_EQ(openGates(fapTypeJericho3, {fapTypeJericho3}), "j2|j3 ring streams ");
}

TEST(StartUp, MountsCarryTheirModesAndAJerichoSystemGetsNoGatedEntity) {
  for (const bool gateOpen : {false, true}) {
    TestSwitch sw(gateOpen ? "[{name: Fap0, chip: BCM88860_A0}]" : "[{name: Fap0, chip: Jericho}]");
    sw.start();
    AgentBase::CAgent& agent = *sw.process()->agent();

    std::map<std::string, int> modes;
    const auto group = agent.entityManager()->getMountGroup(agent);
    for (const Vantry::Mount& mount : group->mounts()) {
      ++modes[mount.mode];
    }
    EXPECT_EQ(modes, (decltype(modes){{"r", 77}, {"w", 38}, {"ri", 9}, {"wc", 7}, {"cw", 1}, {"wi", 1}, {"fwc", 1}}));

    const auto mounts = fetchMounts(agent, sw.entity<Status>(statusPath));
    EXPECT_TRUE(mounts->ethIntfStatusDir && mounts->tapAggMounts.eedbTapAggConfig && mounts->postcardMounts.ipStatus);
    EXPECT_EQ(mounts->sflowMounts.ipStatus != nullptr, gateOpen);
    EXPECT_EQ(mounts->tapAggMounts.ethIntfConfigDir != nullptr, gateOpen);
    EXPECT_EQ(mounts->tapAggMounts.egressLlvpTable != nullptr, gateOpen);
  }
}

TEST(StartUp, LooksAtTheRoleOnlyOnceTheCommandCallbacksAreRegistered) {
  const std::vector<std::string> steps = {" DuveMivo agent is not initialized yet. Skip.",
                                          "void Hardware::Duve::Mivo::DuveMivoAgentSm::handleInitialize()",
                                          "   waiting to become active...", "   active and non-sso"};
  TestSwitch sw(jericho2);
  const TraceCapture traces("DuveMivo/0");
  sw.start("sim/switch: {role: 3}");
  sw.patch("sim/switch: {role: 5}");

  std::vector<std::string> taken;
  std::ranges::copy_if(traces.records, std::back_inserter(taken),
                       [&](const std::string& text) { return std::ranges::count(steps, text) != 0; });
  EXPECT_EQ(taken, (std::vector<std::string>{steps[0], steps[0], steps[1], steps[2], steps[3]}));
}

TEST(StartUp, NamesItsBinaryTraceAfterTheAgentAndTheProcessOnlyWithoutADirectory) {
  const TemporaryDirectory directory;
  const std::string temporary = std::filesystem::temp_directory_path();
  const std::pair<std::string, std::string> cases[] = {
      {"{ZEPHLOGDIR: " + directory.path() + "}", directory.path() + "/DuveMivoAgent.qt"},
      {"{ZEPHLOGDIR: ''}", temporary + "/DuveMivoAgent.qt"},
      {"{}", temporary + "/DuveMivoAgent-" + std::to_string(getpid()) + ".qt"},
  };
  unsetenv("ZEPHLOGDIR");
  for (const auto& [env, file] : cases) {
    TestSwitch sw(jericho2);
    sw.start("sim/process: {env: " + env + "}");
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << env;
  }
}

// Another switching application owns mirroring: its machines are not made, and one trace says so.
TEST(StartUp, MakesNoMirroringMachinesWithoutTheMirroringFlag) {
  TestSwitch sw(jericho2);
  const TraceCapture traces("DuveMivo/0");
  sw.start("{hardware/duve/sharedFwdPlane/status: {mirroringEnabled: false}}");
  EXPECT_EQ(traces.count("startOperations: the mirroring state machine is not instantiated while another switching "
                         "application is running"),
            1U);
  sw.expect(
      "{sim/agent: {component: {mirroringResourceMgrSm: true, mirroringMcastSm: true, mirroringSm: null, "
      "mirrorDestPortSm: null}}}");
}

TEST(StartUp, WaitsForAValidPortMap) {
  TestSwitch sw(jericho2);
  sw.start("hardware/duve/system/status/duve: {portMapValid: false}");
  sw.wait(5);
  sw.expect("sim/agent: {component: []}");

  sw.patch("hardware/duve/system/status/duve: {portMapValid: true}");
  sw.expect("sim/agent: {component: {scsd: true}}");
}

// The forwarding machine fills the policies' map after the query helper is made, and the helper must see it.
TEST(StartUp, TheQueryHelperFindsThePortsThatAPolicyIsBoundTo) {
  TestSwitch sw(jericho2);
  sw.start("{tapagg/cliconfig: {mode: 1}, tapagg/intfconfig: {intf: {Ethernet1: P}}}");
  const auto& agentSm = *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm();
  const Mirroring::IntfList ports = agentSm.tapAggDuvoHelper()->getSourceIntfs("grpmap%P%C");
  EXPECT_EQ(ports.intf, (std::map<Vorin::IntfId, bool>{{Vorin::IntfId("Ethernet1"), true}}));
}

TEST(PortMapFanOut, HearsOfTheFirstMapOfFapsAndOfTrafficManagerQueues) {
  const char* fanOut = "Passing the port map on";
  TestSwitch sw(jericho2);
  TraceCapture traces("DuveMivo/8");
  sw.start();
  EXPECT_EQ(traces.count(fanOut), 1U);
  EXPECT_EQ(traces.count("FAP 0 is present"), 1U);

  traces.records.clear();
  sw.patch("hardware/duve/tm/mapping: {portTmMap: {256: {voq: 9}}}");
  EXPECT_EQ(traces.count(fanOut), 1U);

  // The queues of two ports that change together are handed on together.
  sw.patch("hardware/duve/tm/mapping: {portTmMap: {256: {voq: 10}, 257: {voq: 11}}}");
  EXPECT_EQ(traces.count(fanOut), 2U);

  sw.patch("sim/switch: {fap: {Fap1: {chip: BCM88690_B0, ports: Ethernet5-8}}}");
  EXPECT_EQ(traces.count("FAP 1 is present"), 1U);
  sw.patch("sim/switch: {fap: {Fap1: null}}");
  EXPECT_EQ(traces.count("FAP 1 is gone"), 1U);
  // The two port maps, which hand on the queues of the ports that come and go with them.
  EXPECT_EQ(traces.count(fanOut), 4U);
}

// Each component rewrites its tables on every FAP at each run of the fan-out: a FAP of 128 ports that leaves and
// returns runs it once for each, not once for the queues of each of its ports.
TEST(PortMapFanOut, RunsOnceForAFapOfManyPortsThatLeavesOrReturns) {
  const char* fanOut = "Passing the port map on";
  TestSwitch sw(
      "[{name: Fap0, chip: BCM88800_A0, ports: Ethernet1-4}, {name: Fap1, chip: BCM88800_A0, ports: Ethernet5-132}]");
  sw.start();
  ASSERT_EQ(sw.read("hardware/duve/tm/mapping").find("portTmMap")->asMap().size(), 132U);
  TraceCapture traces("DuveMivo/8");
  sw.patch("sim/switch: {fap: {Fap1: null}}");
  EXPECT_EQ(traces.count("FAP 1 is gone"), 1U);
  EXPECT_EQ(traces.count(fanOut), 1U);
  sw.patch("sim/switch: {fap: {Fap1: {chip: BCM88800_A0, ports: Ethernet5-132}}}");
  EXPECT_EQ(traces.count("FAP 1 is present"), 1U);
  EXPECT_EQ(traces.count(fanOut), 2U);
  EXPECT_EQ(sw.read("hardware/duve/tm/mapping").find("portTmMap")->asMap().size(), 132U);
}

// Accelerated sFlow's ESEM entries share their tables with MvGre's, whose writer may clear them at each run of the
// fan-out: they are written once for each run, after it, with MvGre's entries or without. Each write of the fixed
// entries traces the VOQs of a CPU-side port that no flow key can hold: a start writes them as its writer is made,
// after MvGre's first flush if it has entries, and for its two port maps, the first and the one that it passes on
// again as it turns active.
TEST(PortMapFanOut, WritesAcceleratedSflowsEsemEntriesOnceForEachRun) {
  const char* leftOut = "sppid: 900 leaves out 10 VOQs from 65536 on";
  for (const auto& [mvGre, atStart] : {std::pair{"{}", 3U}, {"{1: {vlan: 100}}", 4U}}) {
    SCOPED_TRACE(mvGre);
    TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: \"L3Flood1,Ethernet1-8\", eventor: Ethernet8}]");
    const TraceCapture traces("SflowEsemMgrSm/0");
    sw.start(
        Qel::format("{{hardware/duve/tm/mapping: {{portTmMap: {{900: {{portKind: 4, voq: 65530, numVoqs: 16}}}}}},"
                    " hardware/sflowAccel/runnability: {{runnable: true}},"
                    " tapagg/cliconfig: {{mode: 1, mvGrePolicyIdToVlanMap: {}}}}}",
                    mvGre));
    sw.wait(3);
    EXPECT_EQ(traces.count(leftOut), atStart);
    // A FAP that comes brings one port map.
    sw.patch("sim/switch: {fap: {Fap1: {chip: BCM88690_B0, ports: Ethernet9-16}}}");
    EXPECT_EQ(traces.count(leftOut), atStart + 1);
  }
}

// Ports may change under one version of the port map: the TAP helper refreshes its tool ports once for each version,
// and a version counts as handled only once there is a TAP helper to hear of it.
TEST(PortMapFanOut, TellsTheTapHelperOfEachVersionOnce) {
  const char* sameVersion = "DuveMivoPortMapSm::handlePortMapUpdate PortMapVersionNumberHandled not updated";
  for (const bool withHelper : {true, false}) {
    TestSwitch sw(withHelper ? "[{name: Fap0, chip: Jericho, ports: Ethernet1-4}]" : jericho2);
    const TraceCapture traces("DuveMivo/8");
    ASSERT_TRUE(Qel::traceSettingIs("DuveMivoTapAggHelper/7"));
    sw.start();
    sw.patch("sim/switch: {fap: {Fap0: {ports: Ethernet1-5}}}");
    EXPECT_EQ(traces.count(sameVersion), 0U) << withHelper;
    const std::size_t refreshes = traces.count("TapAggHelper::updateToolPortFromPortMapChange");

    sw.patch("hardware/duve/system/status/duve: {systemPhyPortId: {Ethernet9: 400}}");
    EXPECT_EQ(traces.count(sameVersion), withHelper ? 1U : 0U) << withHelper;
    EXPECT_EQ(traces.count("TapAggHelper::updateToolPortFromPortMapChange"), refreshes) << withHelper;
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
