// What the scenarios cannot say: the dump, and orders of events that the generic machines seldom or never produce.

#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/ports/TapAggProfileSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Nox::NoxTapAgg::ComponentKey;

class TapAggForwardingSmTest : public testing::Test {
 protected:
  TapAggForwardingSmTest() {
    sw.start(R"(
      tapagg/cliconfig: {mode: 1}
      sim/tcamService: {outlifAction: true}
      tapagg/hwconfig:
        toolPort:
          Ethernet5: {toolGroup: [a]}
          Ethernet6: {toolGroup: [a]}
          Ethernet7: {toolGroup: [b]}
          Ethernet8: {toolGroup: [b]})");
  }

  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  Nox::NoxTapAgg::ForwardingInformation& fwdInfo() { return *agent().fwdInfo(); }

  /// Writes a component by hand, and does not let the tasks run.
  void componentIs(const ComponentKey& key, U16 groupId, const char* source) {
    const auto component = fwdInfo().componentIs(key);
    component->groupIdIs(groupId);
    for (const Pelto::String& name : key.allDestinations()) {
      fwdInfo().componentDestinationKeyMapIs(name)->componentKeyIs(key);
    }
    component->sourceIs(source);
    fwdInfo().componentSourceKeyMapIs(source, key);
  }

  void expectRecords(const char* records) {
    sw.wait(1);
    sw.expect(Qel::format("{{hardware/duve/mivo: {{destination: {}}}}}", records));
  }
  void expectRequests(const char* requests) {
    sw.wait(1);
    sw.expect(
        Qel::format("{{hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig: {{request: {}}}}}", requests));
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
  const ComponentKey a{.destination = {"a"}};
  const ComponentKey b{.destination = {"b"}};
};

TEST_F(TapAggForwardingSmTest, TheDumpShowsWhatWasPublished) {
  sw.patch(R"(
    sim/lag: {member: {Port-Channel1: [Ethernet3, Ethernet4]}}
    tapagg/hwconfig:
      toolPort: {Port-Channel1: {}}
      tapPort: {Ethernet1: {tapGroup: [a]}, Ethernet2: {}}
    tapagg/pmapconfig:
      pmapType: {pmap: {P: {currCfg: {classAction: {C: {policyAction: {26: {_type: PolicyMap::ActionSet, namedActionSet: {x: {}}}}}}}}}}
    tapagg/pmapgroupconfig:
      entityPtr: {DuveAcl: {tapAggInternalGroupMap: {grpmap%P%C: {tapGroup: [b]}, graset%P%C%x: {tapRawIntf: [Port-Channel1]}}}}
    tapagg/intfconfig: {intf: {Ethernet2: P}})");
  const Pelto::String dump =
      "1;1;4;0;4096;Ethernet5,Ethernet6,;;Ethernet1,;\n"
      "2;2;4;1;4097;Ethernet7,Ethernet8,;grpmap%P%C,;Ethernet2,;\n"
      "3;2;4;1;4098;Port-Channel1,;graset%P%C%x;Ethernet2,;\n"
      "------\n"
      "Port-Channel1:Ethernet3,Ethernet4,\n"
      "------\n";
  EXPECT_EQ(sw.command("tapagg", ""), dump);
  sw.restart();
  EXPECT_EQ(sw.command("tapagg", ""), dump);
  EXPECT_TRUE(agent().tapAggForwardingSm()->idle());
}

TEST_F(TapAggForwardingSmTest, AChangeOfSinglePortSupportIsActedOnOnceWhoeverAsked) {
  sw.patch("{tapagg/hwconfig: {tapPort: {Ethernet1: {tapRawIntf: [Ethernet5]}}}}");
  expectRecords("{1: {destination: {idType: 2}}}");

  // The profile machine is the first to see the TCAMs' new state.
  const auto helper = agent().tapAggDuvoHelper();
  agent().tapAggForwardingSm()->hasNotificationActiveIs(false);
  agent().tapAggProfileSm()->hasNotificationActiveIs(false);
  sw.patch("{sim/tcamService: {outlifAction: false}}");
  ASSERT_TRUE(helper->singlePortSupport());
  agent().tapAggForwardingSm()->hasNotificationActiveIs(true);
  agent().tapAggProfileSm()->hasNotificationActiveIs(true);
  sw.patch("{tapagg/cliconfig: {tcamProfile: other}}");

  expectRequests("{'19,1': {portVlan: ['Ethernet5,4096'], requestId: 1}}");
  expectRecords("{1: {destination: {idType: 4}}}");
}

TEST_F(TapAggForwardingSmTest, TheRequestOfAnOldGroupIdIsWithdrawn) {
  componentIs(a, 10, "Ethernet1");
  expectRequests("{'19,10': {}}");
  fwdInfo().component(a)->groupIdIs(11);
  fwdInfo().component(a)->versionIs(1);
  expectRequests("{'19,10': null, '19,11': {}}");
  expectRecords("{10: null, 11: {source: [256]}}");

  fwdInfo().componentDel(a);
  componentIs(a, 12, "Ethernet1");
  expectRequests("{'19,11': null, '19,12': {}}");
}

TEST_F(TapAggForwardingSmTest, AQueuedRemovalLeavesTheRequestToTheNextOwnerOfTheId) {
  componentIs(a, 10, "Ethernet1");
  expectRequests("{'19,10': {}}");

  // The new owner's members reach the request before the removal is drained.
  sw.patch("{sim/outlif: {hold: true}}");
  fwdInfo().componentDel(a);
  componentIs(b, 10, "Ethernet2");
  agent().tapAggDuvoHelper()->tcamSupportsSinglePortDest.is(false);
  expectRequests("{'19,10': {portVlan: ['Ethernet7,4096', 'Ethernet8,4096']}}");
  expectRecords("{10: {source: [257], destination: {idType: 4}}}");
}

TEST_F(TapAggForwardingSmTest, ALateEventForTheOldComponentLeavesTheSourceInItsNewGroup) {
  componentIs(a, 10, "Ethernet1");
  componentIs(a, 10, "Ethernet2");
  componentIs(b, 11, "Ethernet1");
  expectRecords("{10: {groupNameSet: [Ethernet2], source: [257]}}");
  fwdInfo().component(a)->sourceDel("Ethernet1");
  expectRecords("{10: {source: [257]}, 11: {groupNameSet: [Ethernet1], source: [256]}}");
}

TEST_F(TapAggForwardingSmTest, ASourceThatMovesOnLeavesThePortsThatTheRecordStillNames) {
  sw.patch("{tapagg/intfconfig: {intf: {Ethernet1: P}}}");
  componentIs(a, 10, "Ethernet1");
  componentIs(a, 10, "grpmap%P%C");
  expectRecords("{10: {groupNameSet: [Ethernet1, grpmap%P%C], source: [256]}}");
  // The class is taken out of its old component last.
  componentIs(b, 11, "grpmap%P%C");
  expectRecords("{10: {groupNameSet: [Ethernet1], source: [256]}, 11: {groupNameSet: [grpmap%P%C], source: [256]}}");
  fwdInfo().component(a)->sourceDel("grpmap%P%C");
  expectRecords("{10: {groupNameSet: [Ethernet1], source: [256]}, 11: {groupNameSet: [grpmap%P%C], source: [256]}}");
}

TEST_F(TapAggForwardingSmTest, AnActionSetWithANewIdLeavesNoRecordUnderTheOld) {
  fwdInfo().actionSetGroupIdIs("graset%P%C%x", 300);
  fwdInfo().actionSetGroupIdIs("graset%P%C%x", 301);
  expectRecords("{300: null, 301: {}}");

  // Nor is the old id still taken for the action set's.
  componentIs(a, 300, "Ethernet1");
  expectRequests("{'19,300': {}}");
}

TEST_F(TapAggForwardingSmTest, APortWhoseIdChangesIsNoSourceUnderTheOld) {
  componentIs(a, 10, "Ethernet1");
  agent().duveSystemStatus()->systemPhyPortIdIs(Vorin::IntfId("Ethernet1"), SystemPhyPortId(500));
  expectRecords("{10: {source: [500]}}");

  // Another port of the group has the old id by the time that its own changes.
  componentIs(a, 10, "Ethernet2");
  expectRecords("{10: {source: [257, 500]}}");
  const auto status = agent().duveSystemStatus();
  const auto publish = [&](const char* port, U16 id) {
    status->sppidToIntfIdIs(SystemPhyPortId(id), Vorin::IntfId(port));
    status->systemPhyPortIdIs(Vorin::IntfId(port), SystemPhyPortId(id));
  };
  status->systemPhyPortIdDel(Vorin::IntfId("Ethernet2"));
  status->sppidToIntfIdDel(SystemPhyPortId(257));
  publish("Ethernet1", 257);
  publish("Ethernet2", 500);
  expectRecords("{10: {source: [257, 500]}}");
}

TEST_F(TapAggForwardingSmTest, AReplayedDeletionOfBothBindingsLeavesThePortNoPolicy) {
  sw.patch(R"(
    tapagg/intfconfig: {intf: {Ethernet1: P}}
    trafficPolicies/intf/input/ivrel: {intf: {Ethernet1: T}})");
  ASSERT_FALSE(agent().groupComponentMap()->policySource.empty());
  agent().tapAggForwardingSm()->doDeleteAll();
  EXPECT_TRUE(agent().groupComponentMap()->policySource.empty());
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
