/*
 * Follows port and FAP changes from a simulated switch through the state machines that serve them
 * to agents. A mounted status is copied into a consistent one, which holds back while the port map
 * is invalid; the common LAG data and the port map helper are then fed from that copy. Callbacks
 * append short texts to one shared list, so the expectations check the order of changes across
 * several maps, not just the final state. Some updates arrive within the patch itself, others only
 * once the event loop settles.
 */
#include "platform/duve/ConsistentDuveStatusSm.h"
#include "platform/duve/CoprocessorTcamDbStatusSm.h"
#include "platform/duve/DuvePortMap.h"
#include "platform/duve/ScsdHelperSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Reflection.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve {
namespace {

using Events = std::vector<std::string>;
using Vorin::IntfId;

// For an IntfId this exact overload wins over the template below, which answers false for other
// types. That lets frontPanel ask about key and value alike without knowing which of them is the
// port.
bool recircPort(IntfId intf) { return Vorin::InternalRecircIntfId::isInternalRecircIntfId(intf); }
template <class K>
bool recircPort(const K&) {
  return false;
}

/// A map's text without the recirculation pools, which every Jericho2 and Jericho3 FAP publishes.
template <class Map>
std::string frontPanel(const Map& map) {
  // The ordered map fixes the order of the text, whatever order the source map iterates in.
  std::map<typename Map::Key, typename Map::Value> kept;
  for (const auto& [key, value] : map) {
    if (!recircPort(key) && !recircPort(value)) {
      kept.emplace(key, value);
    }
  }
  return Qel::valueToString(kept);
}

/// A switch of two FAPs, and the consistent copy of its status.
class ConsistentStatusTest : public testing::Test {
 protected:
  /// Notes each change of a map as its label, "+" or "-", and the key.
  template <class Map>
  void record(const char* label, const Map& map) {
    // The sign comes from whether the map holds the key when the callback runs, not from the
    // notice itself. The map and the label are kept by reference and pointer, so both have to
    // outlive the watch.
    recorder.watch(map, [this, label, &map](const typename Map::Key& key) {
      events.push_back(Qel::format("{}{}{}", label, map.has(key) ? "+" : "-", key));
    });
  }
  // Also empties the list, so each expectation covers just what happened since the previous call.
  Events takeEvents() { return std::exchange(events, {}); }

  // The common data's helper registers the order in which it keeps the LAG maps.
  AgentBase::Process process;
  TestSwitch sw{R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-2},
                    {name: Fap1, chip: BCM88860_A0, ports: Ethernet3, slot: Linecard2}])"};
  Pelto::Ptr<Status> mounted = sw.entity<Status>(statusPath);
  Pelto::Ptr<Status> status = std::make_shared<Status>();
  ConsistentDuveStatusSm copySm{mounted, status};
  Events events;
  // Declared after the events its callbacks append to, so the watches are gone before the list is.
  Qel::Reactor recorder;
};

TEST_F(ConsistentStatusTest, HoldsChangesBackWhileThePortMapIsInvalid) {
  EXPECT_EQ(Qel::read(*status).stringValue(), Qel::read(*mounted).stringValue());
  record("portMap", status->portMap);
  record("port", status->systemPhyPortId);
  recorder.watch(status->portMapValid, [this] { events.push_back("valid"); });
  recorder.watch(status->portMapVersionNumber, [this] { events.push_back("version"); });

  // Ethernet8 is added here and withdrawn by the next patch while the map is still invalid, so the
  // copy must never show it.
  sw.patch(R"(hardware/duve/system/status/duve: {
      portMapValid: false, portMapVersionNumber: 9,
      systemPhyPortId: {Ethernet7: 300, Ethernet1: null, Ethernet8: 301}, portMap: {256: null, 300: {fapId: 0}}})");
  sw.patch("hardware/duve/system/status/duve: {systemPhyPortId: {Ethernet8: null}}");
  EXPECT_EQ(takeEvents(), Events{});

  mounted->portMapValidIs(true);
  // The port goes before the entry it pointed to, and entry 300 comes before the port that names
  // it, so a reader never follows a dangling id. The version comes last. No "valid" appears, as
  // the copy's own flag never dropped.
  EXPECT_EQ(takeEvents(), (Events{"port-Ethernet1", "portMap-256", "portMap+300", "port+Ethernet7", "version"}));
  // With a valid map a change passes straight through, without the loop.
  mounted->systemPhyPortIdDel(IntfId("Ethernet7"));
  EXPECT_EQ(takeEvents(), Events{"port-Ethernet7"});
  EXPECT_EQ(Qel::read(*status).stringValue(), Qel::read(*mounted).stringValue());
}

TEST_F(ConsistentStatusTest, TheWaitEndsOnceAndFromTheLoop) {
  mounted->portMapValidIs(false);
  int calls = 0;
  const DuveStatusWaitSm wait(mounted, [&] { ++calls; });
  sw.loop().settle();
  mounted->portMapValidIs(true);
  // Setting the flag does not call back from within the setter; the call has to wait for the loop.
  EXPECT_EQ(calls, 0);
  sw.loop().settle();
  EXPECT_EQ(calls, 1);
  sw.patch("sim/switch: {fap: {Fap1: null}}");
  EXPECT_EQ(calls, 1);
}

TEST_F(ConsistentStatusTest, TapFapsFollowTheModeAndTheSlots) {
  const auto config = sw.entity<TapAgg::CliConfig>("tapagg/cliconfig");
  // Linecard2 is the slot of FAP 1, which is what separates the two FAPs in mode 2.
  config->sliceProfileConfigIs("Linecard2", "");
  // Mode 0 has no tap FAPs, mode 1 has both, and mode 2 only those in configured slots. In each
  // row the two masks split the FAPs 0 and 1 between them.
  const std::tuple<int, std::string, std::string> cases[] = {{0, "", "0,1"}, {1, "0,1", ""}, {2, "1", "0"}};
  for (const auto& [mode, tapFaps, normalFaps] : cases) {
    config->modeIs(static_cast<TapAgg::TapAggMode>(mode));
    EXPECT_EQ(getTapAggFapmask(*status, *config).stringValue(), tapFaps);
    EXPECT_EQ(getNormalFapmask(*status, *config).stringValue(), normalFaps);
  }
}

TEST_F(ConsistentStatusTest, ListsRevisionsAndTcams) {
  // The revisions of a family that no FAP has yet are supported too.
  EXPECT_EQ(supportedFapRevMajors(*status, fapTypeJericho2)->fapRevMajor.keys(), (std::vector<U8>{6, 7, 8, 9, 10}));
  EXPECT_EQ(supportedFapRevMajors(*status, fapTypeJericho3)->fapRevMajor.keys(), (std::vector<U8>{11, 14}));
  EXPECT_EQ(supportedFapRevMajors(*status, fapTypeUnknown)->fapRevMajor.keys(),
            (std::vector<U8>{3, 6, 7, 8, 9, 10, 11, 14}));
  EXPECT_FALSE(isFapTypeSupported(*status, fapTypeJericho));
  // FAP 0 has two cores and TCAMs 0 and 1; FAP 1 has four cores and starts at 6. Hence system TCAM
  // 9 is core 9 - 6 = 3 of FAP 1.
  EXPECT_EQ(getAllValidTcamIds(*status, SchanAccel::Fapmask::allFaps()), (Ruk::IdSet{0, 1, 6, 7, 8, 9}));
  EXPECT_EQ(systemTcamIdToFapId(*status, SystemTcamId(9)), 1);
  EXPECT_EQ(systemTcamIdToLocalCoreId(*status, SystemTcamId(9)), 3);
  EXPECT_FALSE(systemTcamIdToFapId(*status, SystemTcamId()).valid());
}

TEST_F(ConsistentStatusTest, CommonDataIsCurrentBeforeOthersHearOfALag) {
  sw.patch("sim/lag: {member: {Port-Channel1: [Ethernet1]}}");
  const auto lags = sw.entity<DuveLag::Status>(DuveLag::statusPath);
  const auto data = std::make_shared<CsdHelper::DuveCommonSmData>();
  const CsdHelper::ScsdHelperSm helper(status, lags, data);
  record("lagToPort", data->lagToPort);
  record("portToLag", data->portToLag);
  record("lagDestId", data->lagDestId);
  record("lagIdToIntfId", data->lagIdToIntfId);
  // Watched after the helper was made, and only on Port-Channel1: the notice shows when others
  // hear of the change, and no "memberId+" is expected from the new LAG.
  record("memberId", lags->lagStatus(IntfId("Port-Channel1"))->memberId);

  sw.patch("sim/lag: {member: {Port-Channel2: [Ethernet1]}}");
  // The new LAG's ids are in place before a port refers to it, and the port leaves its old LAG
  // before it joins the new one. The removal of Ethernet1 is already in the common data when the
  // member notice goes out.
  EXPECT_EQ(takeEvents(),
            (Events{"lagIdToIntfId+1", "lagDestId+Port-Channel2", "lagToPort-Port-Channel1", "portToLag-Ethernet1",
                    "memberId-Ethernet1", "lagToPort+Port-Channel2", "portToLag+Ethernet1"}));

  // A LAG may also go with its members still in it.
  lags->lagStatusDel(IntfId("Port-Channel2"));
  // Taking down runs the other way: the membership goes first, then the ids it relied on.
  EXPECT_EQ(takeEvents(),
            (Events{"lagToPort-Port-Channel2", "portToLag-Ethernet1", "lagDestId-Port-Channel2", "lagIdToIntfId-1"}));

  // Ethernet1 moves to FAP 1 and takes its first place, which pushes Ethernet3 from (1, 1, 0) to
  // (1, 2, 1).
  sw.patch("sim/switch: {fap: {Fap0: null, Fap1: {ports: \"Ethernet1,Ethernet3\"}}}");
  EXPECT_EQ(Qel::valueToString(data->activeFapId), "[1]");
  EXPECT_EQ(frontPanel(data->sppidToIntfId), "[256: Ethernet1, 258: Ethernet3]");
  EXPECT_EQ(frontPanel(data->intfIdToFapPort), "[Ethernet1: (1, 1, 0), Ethernet3: (1, 2, 1)]");
}

// Turns each hook of the port map helper into a line of text in the fixture's list. It holds that
// list by reference, so it must not be called after the fixture is gone.
class RecordingHelper : public DuvePortMapHelper {
 public:
  explicit RecordingHelper(Events& events)
      : DuvePortMapHelper(std::make_shared<FapPortData>(), std::make_shared<FapPortData>()), events_(events) {}

  void doOnFapChange(FapId fap) override {
    // The hook passes only the id, so the current data has to be updated before the call for this
    // answer to be right.
    events_.push_back(Qel::format("fap {} {}", fap, fapPortData()->fapHas(fap) ? "came" : "left"));
  }
  void doOnFapPortChange(FapId fap, IntfId intf) override {
    if (recircPort(intf)) {
      return;
    }
    // The second data object holds where a changed port used to be; for a port that is new the
    // entry is invalid and the "was" part is left out.
    const PortMap old = changedFapPortData()->intfToPortMap(intf);
    events_.push_back(Qel::format("{} on {}", intf, fap) + (old.valid() ? Qel::format(" was {}", old) : ""));
  }
  void doOnPortMapChange(bool newVersion) override { events_.push_back(newVersion ? "new version" : "same version"); }
  void doOnInitDone() override { events_.push_back("init done"); }

 private:
  Events& events_;
};

class PortMapTest : public ConsistentStatusTest {
 protected:
  Pelto::Ptr<TcamSchan::TcamCopReadyStatus> tcamReady =
      sw.entity<TcamSchan::TcamCopReadyStatus>(TcamSchan::copReadyStatusPath);
  Pelto::Ptr<SchanAccel::CoprocessorStatus> coprocessors = std::make_shared<SchanAccel::CoprocessorStatus>();
  VazaVivo::CoprocessorTcamDbStatusSm coprocessorSm{
      sw.entity<SchanAccel::CoprocessorStatusAttrLog>(SchanAccel::coprocessorStatusPath), tcamReady, coprocessors,
      status, nullptr};
  Pelto::Ptr<RecordingHelper> helper = std::make_shared<RecordingHelper>(events);
  const FapPortData& data = *helper->fapPortData();
  // Declared last because it takes the helper, both data objects and the coprocessor status, which
  // must all exist by then.
  DuvePortMapCopSm portMapSm{status, helper->fapPortData(), helper->changedFapPortData(), helper, coprocessors};
};

TEST_F(PortMapTest, AStaticSwitchGetsOneUpdateFromTheLoop) {
  // Construction reports nothing, even with the switch complete; the first update waits for the
  // loop, so that a user can finish setting up.
  EXPECT_EQ(takeEvents(), Events{});
  sw.loop().settle();
  EXPECT_EQ(takeEvents(), (Events{"fap 0 came", "fap 1 came", "Ethernet1 on 0", "Ethernet2 on 0", "Ethernet3 on 1",
                                  "new version", "init done"}));
  const IntfId port("Ethernet2");
  // Ethernet2 is the second port of FAP 0: port 2 on core 1, system port 257 after Ethernet1's
  // 256, and TCAM 1 for core 1.
  EXPECT_EQ(data.intfToPortMap(port), (PortMap{FapId(0), FapPortId(2), LocalCoreId(1)}));
  EXPECT_EQ(data.intfToSystemPhyPortId(port), 257);
  EXPECT_EQ(data.intfToSystemTcamId(port), 1);
  EXPECT_EQ(data.intfToLocalCoreId(port), 1);
}

TEST_F(PortMapTest, ReportsPortsThatMoveAndAFapThatReturnsAtOnce) {
  sw.loop().settle();
  takeEvents();

  sw.patch("sim/switch: {fap: {Fap0: {ports: \"Ethernet2,Ethernet1\"}}}");
  // After the first update, changes are reported within the patch. The two ports trade places, and
  // each is still told its own former place.
  EXPECT_EQ(takeEvents(), (Events{"Ethernet1 on 0 was (0, 1, 0)", "Ethernet2 on 0 was (0, 2, 1)", "new version"}));
  EXPECT_EQ(frontPanel(data.portMapToIntf), "[(0, 1, 0): Ethernet2, (0, 2, 1): Ethernet1, (1, 1, 0): Ethernet3]");

  recorder.watch(status->slotInfo, [this](const std::string& slice) {
    events.push_back(Qel::format("{} {}", slice, status->slotInfo.get(slice)));
  });
  // Both steps run without a turn of the loop, so a merged update would hide that the FAP had
  // gone.
  sw.patch(R"([{sim/switch: {fap: {Fap1: null}}},
               {sim/switch: {fap: {Fap1: {chip: BCM88860_A0, slot: Linecard2, ports: Ethernet3}}}}])");
  // On return Ethernet3 has no "was", as its old place was cleared on leaving. The slot's first
  // field is 0 when the FAP reappears and becomes 1 only after the new version was reported.
  EXPECT_EQ(takeEvents(), (Events{"Linecard2 none", "fap 1 left", "Ethernet3 on 1 was (1, 1, 0)", "new version",
                                  "Linecard2 (0, 1, 1, 2)", "fap 1 came", "Ethernet3 on 1", "new version",
                                  "Linecard2 (1, 1, 1, 2)"}));
}

TEST_F(PortMapTest, AFapWaitsForItsCoprocessorAndOutstaysIt) {
  // Copied by value, since the set is emptied on the next line and restored from this copy later.
  const std::set<std::string> ready = tcamReady->ready();
  tcamReady->readyDelAll();
  sw.loop().settle();
  // Initialization finishes even though no FAP can be served yet.
  EXPECT_EQ(takeEvents(), (Events{"new version", "init done"}));

  tcamReady->ready.assign(ready);
  sw.loop().settle();
  // Readiness adds FAPs without a change of the port map, hence "same version", and "init done" is
  // not repeated.
  EXPECT_EQ(takeEvents(),
            (Events{"fap 0 came", "fap 1 came", "Ethernet1 on 0", "Ethernet2 on 0", "Ethernet3 on 1", "same version"}));

  // Losing readiness does not take back a FAP that was already served.
  tcamReady->readyDelAll();
  sw.loop().settle();
  EXPECT_EQ(takeEvents(), Events{});
}

// What an earlier agent wrote for it may still stand.
TEST_F(PortMapTest, AFapThatLeavesUnservedIsReportedGone) {
  tcamReady->readyDelAll();
  sw.loop().settle();
  takeEvents();

  sw.patch("sim/switch: {fap: {Fap1: null}}");
  sw.loop().settle();
  // FAP 1 never "came" here, yet it is reported as left. Its ports were never reported, so they
  // have no lines.
  EXPECT_EQ(takeEvents(), (Events{"fap 1 left", "new version"}));
}

}  // namespace
}  // namespace Hardware::Duve
