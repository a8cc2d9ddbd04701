/*
 * Builds the switch model that the multicast tests share: the test switch with its database
 * entities, the common data that ties them together, and the helpers that tests use to fill in tap
 * ports, tool ports and tool groups. The constructor connects the entities but starts no state
 * machine, so a test can first write what an earlier run would have left. startMcastSm() then
 * makes the machine and the group helper over those entities. Tests change the configuration
 * through the helpers, call wait() to let the tasks run, and compare the database.
 */
#pragma once

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggTranslationHelper.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "platform/duve/SnoopProfileAllocator.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/NexthopGroup.h"
#include "platform/entities/TrafficPolicy.h"
#include "platform/framework/Dir.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {

/// What the TAP utilities read, from a test's switch.
inline TapAggUtils::Inputs utilsInputsOf(TestSwitch& sw, Pelto::Ptr<DuveMivoCommonData> smcd,
                                         Pelto::Ptr<const PolicyMap::IntfConfig> policyBindings = nullptr,
                                         Pelto::Ptr<const PolicyMap::IntfConfig> trafficPolicyBindings = nullptr) {
  // The entities are looked up by path on the test's switch, so the utilities and a test that
  // opens the same path work on the same object. A caller that passes no bindings leaves both
  // binding inputs null.
  return {
      .smcd = std::move(smcd),
      .tapAggCliConfig = sw.entity<TapAgg::CliConfig>("tapagg/cliconfig"),
      .tapAggIntfConfig = std::move(policyBindings),
      .tapAggIvrelIntfConfig = std::move(trafficPolicyBindings),
      .tapAggPmapTypeConfig = sw.entity<TapAgg::PmapConfig>("tapagg/pmapconfig")->pmapType(),
      .tapAggIvrelPmapTypeConfig =
          sw.entity<TrafficPolicy::TrafficPolicyConfig>("trafficPolicies/input/cli")->pmapType(),
      .tapAggPmapGroupConfigDir = sw.entity<Qel::Dir>("tapagg/pmapgroupconfig"),
  };
}

/// The multicast components of a switch in Jericho mode, made by hand where TAP aggregation would make them, with the
/// switch's multicast-group service behind them. Two FAPs: Ethernet1-4 on FAP 0, Ethernet5-8 on FAP 1, system ports
/// from 256 in that order.
class McastTest : public testing::Test {
 protected:
  using GroupId = VaveZirUze::GroupId;
  using IntfId = Vorin::IntfId;
  using GroupKey = Multicast::Group::GroupKey;

  // By this order Ethernet1 is system port 256, Ethernet2 is 257 and Ethernet5, the first port of
  // the second FAP, is 260.
  static constexpr const char* jericho = R"([{name: Fap0, chip: Jericho, ports: Ethernet1-4},
                                             {name: Fap1, chip: Jericho, ports: Ethernet5-8}])";
  // Each kind of client has a request directory of its own, so a test can check that withdrawing
  // requests in one leaves another alone.
  static constexpr const char* tapRequests = "hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig";
  static constexpr const char* nhgRequests = "hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig";
  static constexpr const char* mirrorRequests = "hardware/duve/mcastGroup/config/DuveMivoMirroring/ClientConfig";

  // A derived fixture may pass other chips. The machine is not started here: fixtures and tests
  // call startMcastSm() themselves once their starting state is in place.
  explicit McastTest(const char* faps = jericho) : sw(faps) {
    sw.startAgent("");
    smcd->statusIs(mivoStatus);
    smcd->tunnelStatusIs(tunnelStatus);
    smcd->snoopProfileAllocIs(allocator);
    smcd->helperStatusIs(helperStatus);
    utils->portToLagDelegateIs([this](IntfId intf) { return smcd->portToLag(intf); });
  }

  static IntfId eth(U32 number) { return IntfId(Qel::format("Ethernet{}", number)); }

  /// What the agent would make at its start; a restart makes it again over the same database.
  void startMcastSm() {
    // The new machine is constructed before the assignment lets go of the old one. A test that
    // plays a restart therefore resets mcastSm first, so that the two do not work on the database
    // together.
    mcastSm = std::make_shared<DuveMivoMcastSm>(DuveMivoMcastSm::Inputs{
        .smcd = smcd,
        .tapAggMcastConfig = sw.entity<Multicast::Group::Config>(tapRequests),
        .tapAggNhgMcastConfig = sw.entity<Multicast::Group::Config>(nhgRequests),
        .mirroringMcastConfig = sw.entity<Multicast::Group::Config>(mirrorRequests),
        .mcastStatus = sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status"),
        .timerWheel = timerWheel,
        .helperStatus = helperStatus,
        .nhgStatus = nhgStatus,
    });
    mcastSm->utilsIs(utils);
    mcastSm->translationHelperIs(translation);
    // The callback reaches the translation helper through the fixture, which holds both it and the
    // allocator.
    smcd->snoopProfileAlloc()->releaseNotificationIs(
        [this](FapId fap, SnoopProfile profile) { translation->handleSnoopProfileReleased(fap, profile); });
    // Made last, because it takes the component manager from the machine as well as the machine
    // itself.
    groupHelper =
        std::make_shared<TapAggGroupComponentHelper>(smcd, helperStatus, mcastSm->tapAggCompManager(), mcastSm, utils);
  }

  // Needs startMcastSm() to have run, since it dereferences the machine.
  TapAggComponentManager& manager() { return *mcastSm->tapAggCompManager(); }

  /// A tool group of tool ports, each with its outlif (100 + its number) and its truncation.
  Pelto::Ptr<ToolGroup> toolGroupIs(const Pelto::String& name, U16 id, const std::vector<IntfId>& ports) {
    const auto group = ToolGroup::ToolGroupIs(name, GroupId(id));
    // The group is registered by its object and its name is mapped to its id, both in the current
    // helper status. After a restart that replaced the helper status, a test has to call this
    // again.
    helperStatus->toolGroupIs(group);
    helperStatus->toolGroupIdIs(name, GroupId(id));
    for (const IntfId port : ports) {
      group->toolPortIs(port, true);
      toolPortIs(port);
      // The port's groups are read, extended and written back, so a port that is put into a second
      // tool group keeps the first.
      GroupIdList groups = helperStatus->toolPortToGroupMap(port);
      groups.groupIs(GroupId(id), true);
      helperStatus->toolPortToGroupMapIs(port, groups);
    }
    return group;
  }
  // Sets the truncation on each call, to 0 by default. Since toolGroupIs() calls this with the
  // default, a truncation has to be set after the group is made. The outlif of Ethernet5 is 105.
  void toolPortIs(IntfId port, U32 truncate = 0) {
    mivoStatus->toolPortIs(port)->truncateIs(truncate);
    mivoStatus->toolPortToOutLifMapIs(port, 100 + port.number());
  }
  void tapPortIs(IntfId port, U16 group) { mivoStatus->tapPortIs(port)->groupIdIs(GroupId(group)); }

  /// The tasks run, and simulated time moves on.
  void wait(Qel::Seconds duration = 0.1) { sw.wait(duration); }

  // Declared first because the members below open their entities on it. For the same reason it is
  // destroyed after them.
  TestSwitch sw;
  const Pelto::Ptr<MivoStatus> mivoStatus = sw.entity<MivoStatus>(mivoStatusPath);
  const Pelto::Ptr<TapAggTunnelStatus> tunnelStatus = sw.entity<TapAggTunnelStatus>(tunnelStatusPath);
  const Pelto::Ptr<Multicast::Group::Status> mcastStatus =
      sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status");
  const Pelto::Ptr<PolicyMap::IntfConfig> policyBindings = sw.entity<PolicyMap::IntfConfig>("tapagg/intfconfig");
  const Pelto::Ptr<PolicyMap::IntfConfig> trafficPolicyBindings =
      sw.entity<PolicyMap::IntfConfig>("trafficPolicies/intf/input/ivrel");
  const Pelto::Ptr<Nox::NexthopGroupStatus> nhgStatus =
      sw.entity<Nox::NexthopGroupStatus>("hardware/nox/nexthopGroup/status/tapagg");
  const Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  const Pelto::Ptr<SnoopProfileAllocator> allocator = std::make_shared<SnoopProfileAllocator>(3);
  // Not const, unlike its neighbours: a restart test puts an empty one in its place, as this state
  // does not outlive the agent.
  Pelto::Ptr<TapAggHelperStatus> helperStatus = std::make_shared<TapAggHelperStatus>();
  const Pelto::Ptr<Ruk::TimerWheel> timerWheel = std::make_shared<Ruk::TimerWheel>(nullptr, 10, 1024, true, 16);
  const Pelto::Ptr<TapAggUtils> utils =
      std::make_shared<TapAggUtils>(utilsInputsOf(sw, smcd, policyBindings, trafficPolicyBindings));
  const Pelto::Ptr<TapAggTranslationHelper> translation =
      std::make_shared<TapAggTranslationHelper>(smcd, utils, nullptr);
  // Null until startMcastSm() runs, as is the group helper.
  Pelto::Ptr<DuveMivoMcastSm> mcastSm;
  Pelto::Ptr<TapAggGroupComponentHelper> groupHelper;
};

}  // namespace Hardware::Duve::Mivo
