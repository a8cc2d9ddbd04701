/*
 * Runs the tap aggregation machines on patched configuration and checks the forwarding information
 * they derive. Tap ports and the classes of bound policies are sources; sources with equal
 * destinations and actions share one component, which has a group id from a limited pool. Tool
 * ports are turned round into a map from group to ports. The ids are also kept in a component
 * status that outlives the machines, so a restart can take them up again, and the cases check that
 * path, the order of writes and what happens when ids run out.
 */
#include "platform/entities/TrafficPolicy.h"
#include "platform/framework/Dir.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/ComponentSm.h"
#include "platform/nox/TapAggPortSms.h"
#include "tests/support/Fixtures.h"

namespace Nox::NoxTapAgg {
namespace {

using Lines = std::vector<std::string>;

/// The machines by themselves, on the switch's configuration. What they derive stands at "sim/fwdInfo".
class NoxTapAggTest : public testing::Test {
 protected:
  /// A second start is a restart: only the component status lasts.
  void start(U16 lastGroupId = GroupAllocator::lastGroupId) {
    // The old machines must be gone before new ones are made, or two sets would write to the same
    // forwarding information.
    stop();
    const auto hwConfig = sw.entity<TapAgg::HwConfig>("tapagg/hwconfig");
    const auto groups = sw.entity<Qel::Dir>("tapagg/pmapgroupconfig");
    // Two pairs of group configuration and policies: one for the tap aggregation policies, one for
    // the traffic policies. A binding is looked up in the pair it belongs to.
    const auto helper = std::make_shared<TapPortSmHelper>(
        TapPortSmHelper::Policies{groups->entity<TapAgg::PmapGroupConfig>("DuveAcl"),
                                  sw.entity<TapAgg::PmapConfig>("tapagg/pmapconfig")->pmapType()},
        TapPortSmHelper::Policies{
            groups->entity<TapAgg::PmapGroupConfig>("DuveIvrel"),
            sw.entity<TrafficPolicy::TrafficPolicyConfig>("trafficPolicies/input/cli")->pmapType()});
    machines = {std::make_shared<TapPortSm>(hwConfig, fwdInfo),
                std::make_shared<ComponentSm>(ComponentSm::Inputs{
                    .hwConfig = hwConfig,
                    .fwdInfo = fwdInfo,
                    .tapAggIntfConfig = sw.entity<PolicyMap::IntfConfig>("tapagg/intfconfig"),
                    .tapAggIvrelIntfConfig = sw.entity<PolicyMap::IntfConfig>("trafficPolicies/intf/input/ivrel"),
                    .componentStatus = status,
                    .allocator = std::make_shared<GroupAllocator>(lastGroupId),
                    .helper = helper}),
                std::make_shared<ToolGroupSm>(hwConfig, fwdInfo), std::make_shared<ToolPortSm>(hwConfig, fwdInfo)};
  }

  void stop() {
    // The machines go first, so that none of them reacts to the clearing below.
    machines.clear();
    sw.patch(
        "sim/fwdInfo: {component: null, componentSourceKeyMap: null, componentDestinationKeyMap: null,"
        " actionSetGroupId: null}");
  }

  void tapPorts(const std::string& changes) { sw.patch("tapagg/hwconfig: {tapPort: " + changes + "}"); }

  /// "id key <- sources" for each component.
  Lines components() const {
    Lines result;
    // The lines follow the order of the keys in the map, not that of the ids.
    for (const auto& [key, component] : fwdInfo->component) {
      result.push_back(Qel::format("{} {} <- {}", component->groupId(), key, component->source()));
    }
    return result;
  }

  // A switch without chips or ports, as the machines are made here by hand.
  TestSwitch sw{"[]"};
  Pelto::Ptr<ForwardingInformation> fwdInfo = sw.entity<ForwardingInformation>("sim/fwdInfo");
  Pelto::Ptr<ComponentStatus> status = sw.entity<ComponentStatus>("tapagg/componentstatus");
  std::vector<Pelto::Ptr<Qel::Reactor>> machines;
};

TEST_F(NoxTapAggTest, FollowsPortSettingsAndToolGroups) {
  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: {}}, toolPort: {Ethernet2: {toolGroup: [a, b], mplsPop: true}}}");
  start();
  sw.expect(R"(
    sim/fwdInfo:
      tapPort: {Ethernet1: {truncationSize: 65535}}
      toolPort: {Ethernet2: {truncationSize: 0, idTagMode: 255, mvGreTagMode: 255, removeVlans: 255, mplsPop: true}}
      toolGroupMap: {a: {toolPort: {Ethernet2: true}}, b: {toolPort: {Ethernet2: true}}})");

  sw.patch(R"(
    tapagg/hwconfig:
      tapPort: {Ethernet1: {mvGrePortId: 7}}
      toolPort: {Ethernet2: {toolGroup: [b, c]}, Ethernet3: {toolGroup: [b]}})");
  // Ethernet2 was the only port of a, so that group disappears instead of staying behind empty.
  // The new list replaces the old one, and Ethernet2 is now in b and c.
  sw.expect(R"(
    sim/fwdInfo:
      tapPort: {Ethernet1: {mvGrePortId: 7}}
      toolGroupMap: {a: null}
      toolPortMap: {Ethernet2: {group: {a: null, b: true, c: true}}})");

  sw.patch("tapagg/hwconfig: {tapPort: {Ethernet1: null}, toolPort: {Ethernet2: null}}");
  // Ethernet3 keeps group b alive, while c loses its only port and goes.
  sw.expect(R"(
    sim/fwdInfo:
      tapPort: {Ethernet1: null}
      toolPort: {Ethernet2: null}
      toolPortMap: {Ethernet2: null}
      toolGroupMap: {b: {toolPort: {Ethernet2: null, Ethernet3: true}}, c: null})");
}

TEST_F(NoxTapAggTest, EqualKeysShareAComponentThatGoesWithItsLastSource) {
  tapPorts(R"({Ethernet1: {tapGroup: [a]}, Ethernet2: {tapGroup: [a], tapRawIntf: [Ethernet9]},
               Ethernet3: {tapGroup: [a], identityTag: {outer: 5}}, Ethernet4: {tapNexthopGroup: [n]},
               Port-Channel1: {tapGroup: [a]}})");
  start();
  // Ethernet1 and Port-Channel1 have equal keys and share id 1. The raw interface of Ethernet2 and
  // the identity tag of Ethernet3 each make another key, and Ethernet4, with nothing but a
  // next-hop group, makes no component.
  EXPECT_EQ(components(), (Lines{"2 Ethernet9+a <- [Ethernet2]", "1 a <- [Ethernet1, Port-Channel1]",
                                 "3 a identityTag=(5, 0) <- [Ethernet3]"}));
  sw.expect("sim/fwdInfo: {componentDestinationKeyMap: {Ethernet9: {componentKey: [Ethernet9+a]}}}");

  // Ethernet2 moves over to the component of a, and Ethernet3 has no destination left. Components
  // 2 and 3 lose their last source, and their ids leave the status as well.
  tapPorts("{Ethernet1: null, Ethernet2: {tapRawIntf: []}, Ethernet3: {tapGroup: []}}");
  EXPECT_EQ(components(), Lines{"1 a <- [Ethernet2, Port-Channel1]"});
  EXPECT_EQ(fwdInfo->componentSourceKeyMap.keys(), (Lines{"Ethernet2", "Port-Channel1"}));
  EXPECT_EQ(fwdInfo->componentDestinationKeyMap.keys(), Lines{"a"});
  EXPECT_EQ(status->componentGroupId.size(), 1U);

  // The ids that have just been freed are not the next to be taken.
  tapPorts("{Ethernet5: {tapGroup: [b]}}");
  EXPECT_EQ(components().back(), "4 b <- [Ethernet5]");
}

TEST_F(NoxTapAggTest, AChangeIsWrittenInTheOrderThatItsReadersCountOn) {
  tapPorts("{Ethernet1: {tapGroup: [a]}}");
  start();
  Lines events;
  // It starts to watch after the first component is in place, so the log holds the change alone.
  Qel::Reactor observer;
  const auto describe = [&](const ComponentKey& key) {
    const auto component = fwdInfo->component(key);
    events.push_back(component ? Qel::format("{} {} {}", key, component->groupId(), component->source())
                               : Qel::format("{} gone", key));
  };
  observer.watchEntries(fwdInfo->component, describe, &Component::source, &Component::groupId);
  observer.watch(fwdInfo->componentSourceKeyMap, [&] { events.push_back("source map"); });

  tapPorts("{Ethernet1: {tapRawIntf: [Ethernet9]}}");
  // The old component gives up its source, the new one appears with its id and then gets the
  // source, the source map is switched, and the old one goes last. At no step does the map name a
  // component that is missing.
  EXPECT_EQ(events, (Lines{"a 1 []", "Ethernet9+a 2 []", "Ethernet9+a 2 [Ethernet1]", "source map", "a gone"}));
}

// Class C sets an identity tag and has the action set A, and its internal groups send the class to
// a and the action set to b. Their names join policy, class and action set with percent signs. The
// class idle has no actions and gives no component.
constexpr const char* policyWithActionSet = R"(
  tapagg/pmapconfig:
    pmapType:
      pmap:
        P:
          currCfg:
            classAction:
              idle: {}
              C:
                policyAction:
                  10: {_type: PolicyMap::SetIdentityTag, identityTag: {outer: 5}}
                  26: {_type: PolicyMap::ActionSet, namedActionSet: {A: {}}}
  tapagg/pmapgroupconfig:
    entityPtr:
      DuveAcl: {tapAggInternalGroupMap: {grpmap%P%C: {tapGroup: [a]}, graset%P%C%A: {tapGroup: [b]}}})";

TEST_F(NoxTapAggTest, TheClassesOfABoundPolicyAreSources) {
  sw.patch(policyWithActionSet);
  start();
  // This binding belongs to the traffic policies, where no P is defined, so it yields nothing.
  sw.patch("trafficPolicies/intf/input/ivrel: {intf: {Ethernet1: P}}");
  EXPECT_EQ(components(), Lines{});

  sw.patch("tapagg/intfconfig: {intf: {Ethernet1: P, Ethernet2: P}}");
  // Two ports are bound, but the source is the class, so there is one component with one source.
  // Its key includes the action set and that set's own destination b.
  EXPECT_EQ(components(), Lines{"1 a identityTag=(5, 0) graset%P%C%A(b identityTag=(5, 0)) <- [grpmap%P%C]"});
  EXPECT_EQ(fwdInfo->componentDestinationKeyMap.keys(), (Lines{"a", "b"}));

  // An edit deep in the policy makes a new component; the action set keeps its id.
  sw.patch(R"(
    tapagg/intfconfig: {intf: {Ethernet1: null}}
    tapagg/pmapconfig: {pmapType: {pmap: {P: {currCfg: {classAction: {C: {policyAction: {26: {namedActionSet: {A: {
      stripHeaderAction: {stripHeaderInfo: {headerKind: 1, mode: 2}}}}}}}}}}}}})");
  // Components and action sets draw on one pool: 1 was the first component, 2 is the action set,
  // and so the new component gets 3.
  EXPECT_EQ(components(),
            Lines{"3 a identityTag=(5, 0) graset%P%C%A(b identityTag=(5, 0) dot1qStrip=2) <- [grpmap%P%C]"});
  sw.expect("sim/fwdInfo: {actionSetGroupId: {graset%P%C%A: 2}}");

  sw.patch("tapagg/pmapgroupconfig: {entityPtr: {DuveAcl: {tapAggInternalGroupMap: {graset%P%C%A: null}}}}");
  EXPECT_EQ(fwdInfo->componentDestinationKeyMap.keys(), Lines{"a"});
}

TEST_F(NoxTapAggTest, AClassGoesWithWhateverMadeItASource) {
  start();
  for (const char* removal : {
           "tapagg/intfconfig: {intf: {Ethernet1: Q}}",
           "tapagg/pmapconfig: {pmapType: {pmap: {P: null}}}",
           "tapagg/pmapconfig: {pmapType: {pmap: {P: {currCfg: null}}}}",
           "tapagg/pmapconfig: {pmapType: {pmap: {P: {currCfg: {classAction: {C: null}}}}}}",
       }) {
    SCOPED_TRACE(removal);
    // The binding comes before the policy it names in each round, and it also undoes the change to
    // Q that the first round made.
    sw.patch("tapagg/intfconfig: {intf: {Ethernet1: P}}");
    sw.patch(policyWithActionSet);
    EXPECT_EQ(components().size(), 1U);
    sw.patch(removal);
    EXPECT_EQ(components(), Lines{});
    // The action set's id must be given back with the component, in the status too, or each round
    // would use up another.
    EXPECT_TRUE(fwdInfo->actionSetGroupId.empty() && status->actionSetGroupId.empty());
  }
}

TEST_F(NoxTapAggTest, IdsOutlastACleanupAndARestart) {
  start();
  sw.patch(policyWithActionSet);
  sw.patch("tapagg/intfconfig: {intf: {Ethernet1: P}}");
  tapPorts("{Ethernet3: {tapGroup: [c]}, Ethernet2: {tapGroup: [d]}}");
  // The ids stand after the restart although the status is wiped here, so the running machines
  // have to write them back.
  sw.patch("tapagg/componentstatus: {componentGroupId: null, actionSetGroupId: null}");

  stop();
  // Changed while nothing is running: d loses its only source and e is new.
  tapPorts("{Ethernet1: {tapGroup: [e]}, Ethernet2: null}");
  start();
  // The class and c keep 1 and 3. e gets 5, not the 4 that d held, whose entry the restart drops
  // from the status.
  EXPECT_EQ(components(), (Lines{"1 a identityTag=(5, 0) graset%P%C%A(b identityTag=(5, 0)) <- [grpmap%P%C]",
                                 "3 c <- [Ethernet3]", "5 e <- [Ethernet1]"}));
  sw.expect(
      "{sim/fwdInfo: {actionSetGroupId: {graset%P%C%A: 2}},"
      " tapagg/componentstatus: {componentGroupId: {d: null, e: 5}}}");
}

TEST_F(NoxTapAggTest, WhatFindsNoIdGetsTheNextOneFreed) {
  tapPorts("{Ethernet1: {tapGroup: [c]}, Ethernet2: {tapGroup: [d]}}");
  sw.patch(policyWithActionSet);
  sw.patch("tapagg/intfconfig: {intf: {Ethernet3: P}}");
  // The pool ends at 2, and the two ports take both ids. The class's component and its action set
  // are left without.
  start(2);
  const auto late = fwdInfo->component(fwdInfo->componentSourceKeyMap("grpmap%P%C"));
  // The component exists and its source points to it, but 0 marks it as having no id.
  EXPECT_EQ(late->groupId(), 0);

  tapPorts("{Ethernet2: null}");
  // The 2 freed by d goes to the waiting component, the same object as before, with its version
  // raised to 1. The action set has to wait for the next id, which comes when c goes.
  EXPECT_EQ(late->groupId(), 2);
  EXPECT_EQ(late->version(), 1U);
  EXPECT_TRUE(fwdInfo->actionSetGroupId.empty());

  tapPorts("{Ethernet1: null}");
  sw.expect("sim/fwdInfo: {actionSetGroupId: {graset%P%C%A: 1}}");
}

}  // namespace
}  // namespace Nox::NoxTapAgg
