/*
 * Builds the reactive graph that ties configuration and status inputs to the stage methods. The
 * constructor stores the inputs, binds collections and attributes to streams, then names for each
 * output the streams that it has to wait for. Some collections feed several streams, because one
 * change can matter separately to the sources, the tool ports and the policies. The waits matter
 * most at a start: an output that settled before its streams had been scanned could take entries
 * that are still wanted for stale ones. The handlers at the end drop what they are given, since
 * only the scans of their streams count.
 */
#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"

#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/PolicyMap.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

// Members are initialized in the order of their declaration, not of this list, and those with an
// initializer in the class are made before the body runs. The streams and outputs therefore exist
// by the time they are bound below.
TapAggForwardingSm::TapAggForwardingSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::TapAggForwardingSm", "TapAggConfigSm"}, duvoControl),
      duveStatus_(OYX_REQUIRED(inputs, duveStatus)),
      tunnelStatus_(OYX_REQUIRED(inputs, tunnelStatus)),
      lagStatus_(OYX_REQUIRED(inputs, lagStatus)),
      fwdInfo_(OYX_REQUIRED(inputs, fwdInfo)),
      groupComponentMap_(OYX_REQUIRED(inputs, groupComponentMap)),
      mivoStatus_(OYX_REQUIRED(inputs, mivoStatus)),
      helper_(OYX_REQUIRED(inputs, helper)),
      mcastConfig_(OYX_REQUIRED(inputs, mcastConfig)),
      mcastStatus_(OYX_REQUIRED(inputs, mcastStatus)),
      pmapConfig_(OYX_REQUIRED(inputs, pmapConfig)),
      ivrelConfig_(OYX_REQUIRED(inputs, ivrelConfig)),
      pmapTapAggIntfConfig_(OYX_REQUIRED(inputs, pmapTapAggIntfConfig)),
      ivrelTapAggIntfConfig_(OYX_REQUIRED(inputs, ivrelTapAggIntfConfig)),
      coprocessorStatus_(OYX_REQUIRED(inputs, coprocessorStatus)) {
  declareInputs();
  declareOutputs();
  // The helper tells a change only to whoever asks first, and the profile machine asks too.
  watch(helper_->tcamSupportsSinglePortDest, &Sm::handleSinglePortSupport);
  // A FAP leaves the revisions last, after its slot, and only then the FAPs that run TAP aggregation, which the answer
  // weighs: without a re-ask the last of them leaving left the answer that a start no longer gives.
  watch(duveStatus_->fapRevision, [this] { helper_->singlePortSupportChanged(); });
  // Runs last, so that both halves of the graph and the two watches are in place before the
  // machine begins.
  start();
}

// Each chain descends from an input to the collection or attribute that it follows, and the
// streams at its end get the keys met on the way. For `lagStatus[].memberId[]` these are the LAG,
// the member and the member id, of which `lagStatusStream_` takes only the first two.
void TapAggForwardingSm::declareInputs() {
  using namespace Nox::NoxTapAgg;
  using namespace PolicyMap;
  using Fwd = ForwardingInformation;
  using Multicast::Group::Response;

  // Three attributes feed one stream, and its handler gets only the group key. It cannot tell
  // which of the three changed.
  input("McastStatusSm27", mcastStatus_)
      .each(&Multicast::Group::Status::response, "ResponseSm28")
      .attrs(mcastResponseStream_, &Response::multicastId, &Response::success, &Response::responseId);

  input("IvrelConfigSm24", ivrelConfig_)
      .each(&PolicyMapTypeConfig::pmap, "PmapSm25")
      .through(&PolicyMapConfig::currCfg, "CurrCfgSm26")
      .items(&PolicyMapSubConfig::classAction, tapAggPolicyConfigIvrelStream_);
  // Both kinds of binding deliver a port and a policy name, so each has a stream of its own: the
  // stream is what tells the two kinds apart.
  input("IvrelTapAggIntfConfigSm20", ivrelTapAggIntfConfig_).items(&IntfConfig::intf, tapAggIntfConfigIvrelStream_);
  input("PmapConfigSm21", pmapConfig_)
      .each(&PolicyMapTypeConfig::pmap, "PmapSm22")
      .through(&PolicyMapConfig::currCfg, "CurrCfgSm23")
      .items(&PolicyMapSubConfig::classAction, tapAggPolicyConfigPmapStream_);
  input("PmapTapAggIntfConfigSm19", pmapTapAggIntfConfig_).items(&IntfConfig::intf, tapAggIntfConfigPolicyMapStream_);

  input("TunnelStatusSm16", tunnelStatus_).items(&TapAggTunnelStatus::groupIdOutlifMap, outlifGroupIdStream_);
  // A port can stand behind a source and also be a tool port, so its id goes to two streams: one
  // for the sources in the records, one for the members of requests. The key version passes no
  // value on; it is a cue to ask the helper again.
  input("DuveStatusSm14", duveStatus_)
      .items(&Status::systemPhyPortId, systemPhyPortIdSourceStream_, systemPhyPortIdStream_)
      .attr(&Status::tcamKeyVersion, singlePortSupportStream_);
  // The handler takes no arguments: whichever coprocessor changed, the question to the helper is
  // the same.
  input("CoprocessorStatusSm17", coprocessorStatus_)
      .items(&SchanAccel::CoprocessorStatus::coprocessor, coprocessorStatusStream_);
  // One change of membership has three consequences, each with its own stream: the sources in the
  // records, the tool side of the requests and the tap ports of the policies.
  input("LagStatusSm12", lagStatus_)
      .each(&DuveLag::Status::lagStatus, "LagStatusSm13")
      .items(&LagStatus::memberId, lagMemberIdStream_, lagStatusStream_, lagMemberPolicyStream_);

  auto& fwd = input("FwdInfoSm10", fwdInfo_);
  // The group id goes to two streams, but only `componentRemovalMcastStream_` acts on it. The
  // other one is there to be waited for.
  fwd.each(&Fwd::component, "ComponentSm11")
      .items(&Component::source, groupAllocatorSourceStream_)
      .attr(&Component::version, groupAllocatorVersionStream_)
      .attr(&Component::groupId, groupAllocatorGroupIdStream_, componentRemovalMcastStream_);
  fwd.each(&Fwd::componentDestinationKeyMap, "ComponentDestinationKeyMapSm18")
      .items(&ComponentDestinationKeyCollection::componentKey, nullDestinationKeyMapStream_);
  fwd.each(&Fwd::toolGroupMap, "ToolGroupMapSm15").items(&ToolGroupPortMap::toolPort, toolGroupUpdateStream_);
  // `component` is followed a second time here. The chain above looks inside each component, while
  // this one delivers the component itself, with its key, to the action set stage.
  fwd.items(&Fwd::toolPort, toolPortEnabledStream_)
      .items(&Fwd::actionSetGroupId, actionSetGroupIdStream_)
      .items(&Fwd::component, actionSetComponentUpdateStream_)
      .items(&Fwd::componentSourceKeyMap, nullComponentSourceKeyMapStream_, componentSourceKeyMapStream_);
}

// Each output waits for the streams that lead to it.
void TapAggForwardingSm::declareOutputs() {
  portVlanOutput_.reconciles(mcastConfig_->request, &Multicast::Group::Request::portVlan,
                             // The service looks at a request only when its id changes.
                             [this](const GroupKey& key) { mcastConfig_->request(key)->requestIdInc(1); });
  policyTapPortOutput_.reconciles(groupComponentMap_->policySource, &TapPortListByPolicy::tapPort);
  recordOutput_.reconciles(mivoStatus_->destination);
  // Sources and names lie inside the records, so these two outputs are given just a field of
  // `Destination`, and find their records through `recordOutput_`.
  sourceOutput_.reconciles(&Destination::source);
  groupNameSetOutput_.reconciles(&Destination::groupNameSet);

  using Outputs = std::initializer_list<Oyx::Output*>;
  // The request side: these outputs depend on which tool ports a group reaches and with which
  // outlif. `destinationOutput_` is in the next list too and also waits for the service's answers,
  // since a destination can come from an answer or from a single tool port.
  for (Oyx::Output* output :
       Outputs{&mcastKeyMapOutput_, &featureFlagOutput_, &outlifUpdatedOutput_, &portVlanOutput_, &outlifCacheOutput_,
               &actionSetSinglePortOutput_, &versionNumOutput_, &requestIdOutput_, &destinationOutput_}) {
    output->after(toolPortEnabledStream_, coprocessorStatusStream_, singlePortSupportStream_, lagStatusStream_,
                  nullDestinationKeyMapStream_, systemPhyPortIdStream_, toolGroupUpdateStream_, outlifGroupIdStream_,
                  componentRemovalMcastStream_);
  }
  // The source side: records and what is derived from them depend on the components, their sources
  // and the ports behind those.
  for (Oyx::Output* output :
       Outputs{&destinationSourceUpdatedOutput_, &sourceOutput_, &groupNameSetOutput_, &recordOutput_,
               &groupIdMapOutput_, &dummyOutput_, &destinationOutput_, &identityTagOutput_, &macAddressOutput_,
               &groupProcessListOutput_, &dot1qStripOutput_}) {
    output->after(lagMemberIdStream_, nullComponentSourceKeyMapStream_, componentSourceKeyMapStream_,
                  groupAllocatorVersionStream_, groupAllocatorSourceStream_, groupAllocatorGroupIdStream_,
                  systemPhyPortIdSourceStream_);
  }
  for (Oyx::Output* output :
       Outputs{&recordOutput_, &identityTagOutput_, &macAddressOutput_, &groupProcessListOutput_, &dot1qStripOutput_}) {
    output->after(actionSetGroupIdStream_, actionSetComponentUpdateStream_);
  }
  // A policy's tap ports follow from the bindings and from LAG membership. A record's sources can
  // name classes of a policy, so they wait for the same streams.
  for (Oyx::Output* output : Outputs{&sourceOutput_, &policyTapPortOutput_}) {
    output->after(lagMemberPolicyStream_, tapAggPolicyConfigPmapStream_, tapAggIntfConfigPolicyMapStream_,
                  tapAggPolicyConfigIvrelStream_, tapAggIntfConfigIvrelStream_);
  }
  // The walks over a record's sources and names wait for the walk over the records, and so for every stream that takes
  // a record up, the action sets' too: a record that an earlier machine left at an action set's id, taken up after
  // those walks, would keep the other group's sources.
  sourceOutput_.after(recordOutput_);
  groupNameSetOutput_.after(recordOutput_);
  sppidCacheOutput_.after(systemPhyPortIdSourceStream_);
  asetGroupIdMapOutput_.after(actionSetGroupIdStream_);
  destinationOutput_.after(mcastResponseStream_);
  // Consumers watch the version, so it also waits for the poll that raises it once the outlif is
  // written.
  versionNumOutput_.after(mcastResponseStream_, groupProcessor_);
  outlifOutput_.after(groupProcessor_);
  // Waits for both ends of the queue: the outlif stream, whose handler puts groups in, and the
  // poll that works them off.
  groupProcessListOutput_.after(outlifGroupIdStream_, groupProcessor_);
}

// The condition is the constant false, so nothing follows from a delivery. The outputs of the
// source side still wait for this stream's scan.
void TapAggForwardingSm::eventToGroupAllocatorGroupIdStream(const ComponentKey& key) {
  TRACE(7, "groupAllocatorGroupIdStream = from( fwdInfo.component[].groupId ): key={}", key);
  filter(false, "false");
}

// Its twin `componentSourceKeyMapStream_`, fed from the same map, carries the source and the key
// and does the work.
void TapAggForwardingSm::eventToNullComponentSourceKeyMapStream() {
  TRACE(7, "nullComponentSourceKeyMapStream = from( fwdInfo.componentSourceKeyMap[] ):");
  filter(false, "false");
}

// The tool port and tool group stages look this map up when they run, so a delivery has nothing to
// pass on. The request side waits for the scan.
void TapAggForwardingSm::eventToNullDestinationKeyMapStream() {
  TRACE(7, "nullDestinationKeyMapStream = from( fwdInfo.componentDestinationKeyMap[].componentKey[] ):");
  filter(false, "false");
}

// A change of class actions starts nothing here. `sourceOutput_` and `policyTapPortOutput_` wait
// until the scan of them is through.
void TapAggForwardingSm::eventToTapAggPolicyConfigPmapStream(const String& policyName) {
  TRACE(7, "tapAggPolicyConfigPmapStream = from( pmapConfig.pmap[].currCfg.classAction[] ): policyName={}", policyName);
  filter(false, "false");
}

// The two policy configurations are separate inputs, so each needs a stream of its own to be
// waited for.
void TapAggForwardingSm::eventToTapAggPolicyConfigIvrelStream(const String& policyName) {
  TRACE(7, "tapAggPolicyConfigIvrelStream = from( ivrelConfig.pmap[].currCfg.classAction[] ): policyName={}",
        policyName);
  filter(false, "false");
}

}  // namespace Hardware::Duve::Mivo
