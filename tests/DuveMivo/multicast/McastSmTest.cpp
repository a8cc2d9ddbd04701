// The exchange with the multicast-group service: requests, answers, the audit, releases, and what a restart leaves.

#include "DuveMivo/multicast/MirrorGroupComponent.h"
#include "platform/framework/Reflection.h"
#include "tests/DuveMivo/multicast/McastModel.h"

namespace Hardware::Duve::Mivo {
namespace {

class McastSmTest : public McastTest {
 protected:
  McastSmTest() {
    startMcastSm();
    // These bindings fix the keys seen in the tests: group 1 is reached from Ethernet1, system
    // port 256, and group 2 from Ethernet2, system port 257.
    tapPortIs(eth(1), 1);
    tapPortIs(eth(2), 2);
  }

  /// What TAP aggregation would do when a tool group's configuration changes.
  void handleToolGroup(U16 id) { groupHelper->handleToolGroup(GroupId(id)); }

  // The index is the component's id, which forms the request's key together with the kind 19.
  // Expectations name just the attributes that a test cares about, and null stands for an entry
  // that must be absent.
  void expectRequest(U32 index, const char* request) {
    sw.expect(Qel::format("{{{}: {{request: {{'19,{}': {}}}}}}}", tapRequests, index, request));
  }
  void expectBinding(U16 group, const char* binding) {
    sw.expect(Qel::format("{{hardware/duve/mivo: {{portBindingList: {{{}: {{portBinding: {}}}}}}}}}", group, binding));
  }
  Pelto::Ptr<Multicast::Group::Response> response(U32 index) {
    return mcastStatus->response(GroupKey{Multicast::Group::McastGroupKind::tapAgg, index});
  }
};

TEST_F(McastSmTest, ToolPortsAddedOneByOneEachGetTheirGroupAtOnce) {
  const auto group = toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  handleToolGroup(1);
  wait();
  expectRequest(0, "{portVlan: {'Ethernet5,105': true}, requestId: 1, featureFlag: 0}");
  expectBinding(1, "{256: {destination: {idType: 4, destination: 1}, snoopProfile: 0}}");

  // Each new member set is a new component; the id of the one it replaces is free again, and the group is requested
  // without waiting out the audit.
  for (const U32 port : {6, 7}) {
    // The first set {5} has component 0 and multicast group 1. Adding port 6 makes component 1
    // with group 2, after which 0 and group 1 are free. Adding port 7 takes component 0 and group
    // 1 again, and frees the others.
    group->toolPortIs(eth(port), true);
    toolPortIs(eth(port));
    handleToolGroup(1);
    wait();
  }
  sw.expect(R"(
    sim/multicast:
      group:
        1: {kind: 19, index: 0, member: [{intf: Ethernet5, vlan: 105}, {intf: Ethernet6, vlan: 106},
                                         {intf: Ethernet7, vlan: 107}]}
        2: null)");
  expectBinding(1, "{256: {destination: {idType: 4, destination: 1}}}");
  sw.expect(Qel::format("{{{}: {{request: {{'19,1': null}}}}}}", tapRequests));
  // Replaced components must be gone from both maps, or their ids would stay taken.
  EXPECT_TRUE(manager().componentGc().empty());
  EXPECT_TRUE(manager().componentPendingDelete().empty());
}

TEST_F(McastSmTest, EqualGroupsShareOneRequestWhichGoesWithTheLast) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5), eth(6)});
  // The same ports in another order, so both tool groups come to one component.
  toolGroupIs("gr_Ethernet2", 2, {eth(6), eth(5)});
  // The prelude and the postlude bracket a batch. Both groups are handled between them, so the
  // shared component is requested once, with request id 1.
  groupHelper->handlersCommonPrelude();
  groupHelper->handleToolGroupInternal(GroupId(1));
  groupHelper->handleToolGroupInternal(GroupId(2));
  groupHelper->handlersCommonPostlude();
  wait();
  // Requested once in the batch, answered once.
  expectRequest(0, "{requestId: 1}");
  expectBinding(1, "{256: {destination: {destination: 1}}}");
  expectBinding(2, "{257: {destination: {destination: 1}}}");

  // The second tool group still uses the component, so the request stays as it is and its id does
  // not go up. It is withdrawn when that group loses its ports too.
  helperStatus->toolGroup(GroupId(1))->toolPortDelAll();
  handleToolGroup(1);
  wait();
  expectRequest(0, "{requestId: 1}");
  helperStatus->toolGroup(GroupId(2))->toolPortDelAll();
  handleToolGroup(2);
  wait();
  sw.expect(Qel::format(
      "{{{}: {{request: {{'19,0': null}}}}, sim/multicast: {{group: null}}, hardware/duve/mcastGroup/status: "
      "{{response: null}}}}",
      tapRequests));
  // A group without components has no destination.
  sw.expect("{hardware/duve/mivo: {destination: {1: null, 2: null}}}");
}

TEST_F(McastSmTest, AHeldAnswerIsAskedForAgainTenSecondsAfterTheLatestRequest) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  toolGroupIs("gr_Ethernet2", 2, {eth(6)});
  sw.patch("sim/multicast: {hold: true}");
  handleToolGroup(1);
  wait(5);
  handleToolGroup(2);
  // The requests go out at 0 and 5 seconds, and the later one moves the audit to 15. At 14.8
  // seconds nothing is repeated yet; at 15.1 one audit has asked again for both.
  wait(9.8);
  expectRequest(0, "{requestId: 1}");
  expectRequest(1, "{requestId: 1}");
  wait(0.3);
  expectRequest(0, "{requestId: 2}");
  expectRequest(1, "{requestId: 2}");

  sw.patch("sim/multicast: {hold: false}");
  wait();
  expectBinding(1, "{256: {destination: {destination: 1}}}");
  expectBinding(2, "{257: {destination: {destination: 2}}}");
  // Answered, so the audit after these requests sends nothing more.
  wait(20);
  expectRequest(0, "{requestId: 2}");
  // With no answer outstanding the audit is not scheduled again.
  EXPECT_EQ(mcastSm->mcastAuditTimerTime(), Qel::endOfTime);
}

TEST_F(McastSmTest, AChangeWithinTheAuditPeriodWaitsForTheAudit) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  handleToolGroup(1);
  wait();
  const Pelto::Ptr<McastComponent> comp = manager().component(McastComponentId(0));
  // The last request is 0.1 seconds old, so this change just marks the component as needing
  // programming. The waits lead to 1.1 seconds, where the request is unchanged, and then to 10.1,
  // where the audit has sent it and cleared the mark.
  mcastSm->updateCompDestination(comp);
  wait(1);
  EXPECT_TRUE(comp->mcastProgrammingRequired());
  expectRequest(0, "{requestId: 1}");
  wait(9);
  expectRequest(0, "{requestId: 2}");
  EXPECT_FALSE(comp->mcastProgrammingRequired());
}

TEST_F(McastSmTest, AFailedAnswerPublishesNoGroupUntilARequestSucceeds) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  sw.patch("sim/multicast: {fail: true}");
  handleToolGroup(1);
  wait();
  // A failed answer publishes 65535 in place of a group. The binding itself exists, so a later
  // success just has to change its destination.
  expectBinding(1, "{256: {destination: {idType: 4, destination: 65535}}}");
  const Pelto::Ptr<McastComponent> comp = manager().component(McastComponentId(0));
  EXPECT_TRUE(comp->mcastProgrammingFailed());

  // Nothing asks again by itself; the next change does, after the audit period.
  sw.patch("sim/multicast: {fail: false}");
  wait(20);
  expectRequest(0, "{requestId: 1}");
  // More than ten seconds have passed since the last request, so this one goes out at once and not
  // with an audit. Its success also clears the failure mark on the component.
  handleToolGroup(1);
  wait();
  expectRequest(0, "{requestId: 2}");
  expectBinding(1, "{256: {destination: {destination: 1}}}");
  EXPECT_FALSE(comp->mcastProgrammingFailed());
}

TEST_F(McastSmTest, AnswersAreAppliedWhateverTheirRequestIdButNotBeyondTheRangeOfGroups) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  handleToolGroup(1);
  wait();
  // Plays the service by editing its answer. The response id goes up last, after the group and the
  // request id are written, so whoever reacts to it finds both in place.
  const auto answer = [&](U32 multicastId, U32 requestId) {
    const auto entry = response(0);
    entry->multicastIdIs(multicastId);
    entry->requestIdIs(requestId);
    entry->responseIdIs(entry->responseId() + 1);
  };
  // The component's request id is 1, yet an answer for 99 is applied.
  answer(42, 99);
  expectBinding(1, "{256: {destination: {destination: 42}}}");
  {
    TraceCapture traces("DuveMivoMcastSm/1");
    // 0x10000 is 65536, one more than 16 bits can hold. The answer is traced and dropped, and
    // group 42 stays published; cut to 16 bits it would have become group 0.
    answer(0x10000, 1);
    EXPECT_EQ(traces.count("multicast ID 65536 is out of range"), 1U);
  }
  expectBinding(1, "{256: {destination: {destination: 42}}}");
  // The highest value in range is accepted, though it is the same number that a failed answer
  // publishes.
  answer(0xFFFF, 1);
  expectBinding(1, "{256: {destination: {destination: 65535}}}");
}

TEST_F(McastSmTest, TheHitfulMarkWithdrawsTheRequestsOfTapAggregationOnly) {
  const auto mirrors = mcastSm->mirrorCompManager();
  const auto session = mirrors->makeMirrorGroupComponent(7);
  session->memberPortIs()->intfIs(eth(3), true);
  session->memberPortIs()->intfIs(eth(4), true);
  // The mirror session asks first and gets multicast group 1, so the tool group gets 2. That is
  // why group 2 is the one that goes below.
  session->doRequestMcastGroup();
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  handleToolGroup(1);
  wait();

  smcd->hitfulRestartIs(true);
  wait();
  sw.expect(Qel::format("{{{}: {{request: null}}, {}: {{request: {{'22,7': {{}}}}}}}}", tapRequests, mirrorRequests));
  sw.expect("sim/multicast: {group: {1: {kind: 22, index: 7}, 2: null}}");
}

TEST_F(McastSmTest, AHitfulRestartKnownAtTheStartWithdrawsEveryRequest) {
  // The agent that left the requests is gone.
  groupHelper.reset();
  mcastSm.reset();
  for (const char* path : {tapRequests, nhgRequests, mirrorRequests}) {
    // The same key goes into each of the three directories, whatever kind the directory normally
    // holds, so the withdrawal has to clear whole directories and not pick keys by kind.
    sw.entity<Multicast::Group::Config>(path)->requestIs(GroupKey{Multicast::Group::McastGroupKind::tapAgg, 3});
  }
  // Set before the machine exists, so it has to be read at the start; no change of the mark will
  // come later.
  smcd->hitfulRestartIs(true);
  {
    TraceCapture traces("DuveMivoMcastAdvanced/8");
    startMcastSm();
    std::vector<std::string> expected;
    // Each directory holds one request, traced in four lines. With the three closing records the
    // comparison covers 15 records, and their order counts.
    for (int directory = 0; directory < 3; ++directory) {
      expected.insert(expected.end(), {"  key: (19, 3)", "    ports:", "    requestId: 0", "    featureFlag: 0"});
    }
    expected.insert(expected.end(),
                    {" Status: ", "hwInit Delete all requests from mcastConfigs (hitfulRestart)", " Status: "});
    EXPECT_EQ(traces.records, expected);
  }
  for (const char* path : {tapRequests, nhgRequests, mirrorRequests}) {
    EXPECT_TRUE(sw.entity<Multicast::Group::Config>(path)->request.empty()) << path;
  }
}

TEST_F(McastSmTest, ARestartRebuildsTheComponentsThatHaveAnswersAndDeletesTheRest) {
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  toolGroupIs("gr_Ethernet2", 2, {eth(6), eth(7)});
  handleToolGroup(1);
  handleToolGroup(2);
  wait();
  const auto tap = sw.entity<Multicast::Group::Config>(tapRequests);
  // A request of the run before whose answer failed, one never answered, and one that the nexthop-group machine of
  // a Jericho2 system would have kept.
  sw.patch("sim/multicast: {fail: true}");
  // The service is failing during the wait that follows, so request 9 ends up with a failed
  // answer. Request 8 is made after the switch to holding and gets none.
  tap->requestIs(GroupKey{Multicast::Group::McastGroupKind::tapAgg, 9})->requestIdInc(1);
  wait();
  sw.patch("sim/multicast: {fail: false, hold: true}");
  tap->requestIs(GroupKey{Multicast::Group::McastGroupKind::tapAgg, 8})->requestIdInc(1);
  sw.entity<Multicast::Group::Config>(nhgRequests)
      ->requestIs(GroupKey{Multicast::Group::McastGroupKind::tapAggNexthopGroup, 4});
  wait();
  // A group that is bound to no group yet, as an egress-truncated one without other tool ports is.
  mivoStatus->destinationIs(GroupId(3));
  mivoStatus->portBindingListIs(GroupId(3))
      ->portBindingIs(SystemPhyPortId(258),
                      PortBinding{DestinationId(DestinationId::idTypeMulticast, 0xFFFF), noSnoop, Outlif()});

  {
    // The kill: nothing that the old run's objects do on their way out is seen.
    const Qel::Freeze freeze({mivoStatus.get(), tap.get()});
    groupHelper.reset();
    mcastSm.reset();
    // The helper status lived in the old agent's memory, so the new run starts with an empty one.
    // It has to be in the common data before startMcastSm() passes it on.
    helperStatus = std::make_shared<TapAggHelperStatus>();
    smcd->helperStatusIs(helperStatus);
  }
  sw.patch("sim/multicast: {hold: false}");
  startMcastSm();
  mcastSm->rebuildComponentsFromAllMcastRequests();
  // Requests 0 and 1 had usable answers and become components. They sit in the garbage collection
  // because no tool group has claimed them yet.
  EXPECT_EQ(manager().componentGc().size(), 2U);
  EXPECT_EQ(manager().componentGc(McastComponentId(1))->mcastGroupId(), MulticastId(2));
  sw.expect(
      Qel::format("{{{}: {{request: {{'19,8': null, '19,9': null, '19,0': {{}}, '19,1': {{}}}}}}, {}: "
                  "{{request: null}}}}",
                  tapRequests, nhgRequests));

  // The replay claims the same keys again, and keeps the ids and the groups.
  toolGroupIs("gr_Ethernet2", 2, {eth(6), eth(7)});
  // Just the second tool group is replayed. It claims component 1 with group 2 and asks again,
  // which takes the request id from 1 to 2. Nobody claims component 0, so it is collected and
  // multicast group 1 is released.
  handleToolGroup(2);
  wait();
  sw.expect("sim/multicast: {group: {1: null, 2: {index: 1}}}");
  expectRequest(1, "{requestId: 2}");
  expectBinding(2, "{257: {destination: {destination: 2}}}");
  EXPECT_TRUE(manager().componentGc().empty());
}

class McastSmWithJericho2Test : public McastTest {
 protected:
  // One chip of another type is enough to change the behaviour under test; the ports are spread
  // over the two FAPs as in the default model.
  McastSmWithJericho2Test()
      : McastTest(
            R"([{name: Fap0, chip: Jericho, ports: Ethernet1-4}, {name: Fap1, chip: BCM88690_B0, ports: Ethernet5-8}])") {
    startMcastSm();
  }
};

TEST_F(McastSmWithJericho2Test, TheRebuildLeavesTheNexthopGroupRequestsToTheirMachine) {
  const auto nhg = sw.entity<Multicast::Group::Config>(nhgRequests);
  nhg->requestIs(GroupKey{Multicast::Group::McastGroupKind::tapAggNexthopGroup, 4})->requestIdInc(1);
  wait();
  mcastSm->rebuildComponentsFromAllMcastRequests();
  wait();
  // On the switch with two Jericho chips the rebuild withdraws such a request. Here it must
  // survive untouched, which the unchanged request id shows.
  sw.expect(Qel::format("{{{}: {{request: {{'24,4': {{requestId: 1}}}}}}}}", nhgRequests));
}

TEST_F(McastSmWithJericho2Test, AGroupPublishesItsDestinationBeforeItsGroupIsAnswered) {
  sw.patch("sim/multicast: {hold: true}");
  tapPortIs(eth(1), 1);
  toolGroupIs("gr_Ethernet1", 1, {eth(5)});
  groupHelper->handleToolGroup(GroupId(1));
  // There is no wait after the handler and the service holds its answers, so the destination and
  // the binding must come from the handler itself, with 65535 in place of the group.
  sw.expect(R"(
    hardware/duve/mivo:
      destination: {1: {groupName: gr_Ethernet1}}
      portBindingList: {1: {portBinding: {256: {destination: {idType: 4, destination: 65535}}}}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
