#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"

#include "platform/entities/TapAgg.h"
#include "platform/framework/Dir.h"
#include "platform/nox/GroupAllocator.h"
#include "platform/reactive/Input.h"
#include "platform/reactive/Registry.h"

namespace Hardware::Duve::Mivo {

NexthopGroupDestinationSm::NexthopGroupDestinationSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::NexthopGroupDestinationSm", "NexthopGroupDestinationSm"}, duvoControl),
      mivoStatus_(OYX_REQUIRED(inputs, mivoStatus)),
      nhgConfig_(OYX_REQUIRED(inputs, nhgConfig)),
      nhgStatus_(OYX_REQUIRED(inputs, nhgStatus)),
      tapAggPmapGroupConfigDir_(OYX_REQUIRED(inputs, tapAggPmapGroupConfigDir)),
      tapAggHwConfig_(OYX_REQUIRED(inputs, tapAggHwConfig)),
      mcastConfig_(OYX_REQUIRED(inputs, mcastConfig)),
      mcastStatus_(OYX_REQUIRED(inputs, mcastStatus)),
      helper_(OYX_REQUIRED(inputs, helper)),
      duvoHelper_(OYX_REQUIRED(inputs, duvoHelper)),
      mcastNhgSelection_(OYX_REQUIRED(inputs, mcastNhgSelection)),
      allocator_(OYX_REQUIRED(inputs, allocator)),
      startingComponentIds_(mivoStatus_->sourceComponentIdMap().begin(), mivoStatus_->sourceComponentIdMap().end()) {
  Oyx::GlobalState::get().checkRegistry(
      Oyx::RegistryKey::make(tapAggPmapGroupConfigDir_, NexthopGroupHelper::kickTimePath, tapAggPmapGroupConfigDir_,
                             NexthopGroupHelper::nexthopGroupPath));
  declareInputs();
  declareOutputs();
  start();
}

// The reactors are made, and scanned, in this order.
void NexthopGroupDestinationSm::declareInputs() {
  using Multicast::Group::Response;
  using Nox::NexthopGroupHwAdj;
  using Nox::NexthopGroupStatus;

  input("McastStatusSm16", mcastStatus_)
      .each(&Multicast::Group::Status::response, "ResponseSm17")
      .attrs(mcastResponseStream_, &Response::multicastId, &Response::success, &Response::responseId);
  input("NexthopGroupListSm11", store_)
      .each(&NexthopGroupLocalStore::nexthopGroupList, "NexthopGroupListSm12")
      .items(&NexthopGroupList::nexthopGroupName, pmapConfigStream_);
  auto& nhg = input("NhgStatusSm14", nhgStatus_);
  nhg.items(&NexthopGroupStatus::nexthopIndex, nhgStatusStream_)
      .items(&NexthopGroupStatus::allNexthopGroupType, nhgTypeStream_);
  nhg.each(&NexthopGroupStatus::nexthopGroupHwAdj, "NexthopGroupHwAdjSm15")
      .attrs(nhgViaStatusStream_, &NexthopGroupHwAdj::version);
  input("HwViaListSm8", store_)
      .each(&NexthopGroupLocalStore::hwViaList, "HwViaListSm9")
      .items(&HwViaList::nhgHwVia, nhgChosenViaStream_);
  input("SourceNameListSm5", store_)
      .each(&NexthopGroupLocalStore::sourceNameList, "SourceNameListSm6")
      .items(&SourceNameList::sourceName, sourceNhgConfigStream_);
  input("TapAggHwConfigSm3", tapAggHwConfig_)
      .each(&TapAgg::HwConfig::tapPort, "TapPortSm4")
      .items(&Bridging::Input::SwitchIntfConfig::tapNexthopGroup, tapStream_);
  // The policy writer changes `kickTime` after every edit of `nexthopGroup`: that is all there is to watch.
  input("TapAggPmapGroupConfigDirSm0", tapAggPmapGroupConfigDir_)
      .each<TapAgg::PmapGroupConfig>(&Qel::Dir::entityPtr, "EntityPtrSm1")
      .each(&TapAgg::PmapGroupConfig::tapAggInternalNexthopGroupMap, "TapAggInternalNexthopGroupMapSm2")
      .attrs(policyStream_, &TapAgg::TapAggInternalNexthopGroupMap::kickTime);
}

void NexthopGroupDestinationSm::declareOutputs() {
  chosenIntfOutput_.reconciles(mcastNhgSelection_->chosenIntf);
  portVlanOutput_.reconciles(
      mcastConfig_->request, &Multicast::Group::Request::portVlan,
      // The service looks at a request only when its id changes.
      [this](const GroupKey& key) { mcastConfig_->request(key)->requestIdInc(1); },
      // The members that the agent before left were the last: the multicast group goes, and the source must not keep
      // sending to its id.
      [this](const GroupKey& key) {
        if (const String* source = store_->sourceNameForComponent.find(static_cast<U16>(key.index))) {
          deleteMulticastDestination(*source);
        }
      });
  tapDestinationOutput_.reconciles(mivoStatus_->tapNexthopGroupDestination);
  policyDestinationOutput_.reconciles(mivoStatus_->policyNexthopGroupDestination);
  nexthopGroupRequestOutput_.reconciles(nhgConfig_->nexthopGroupRequest);
  componentIdOutput_.reconciles(mivoStatus_->sourceComponentIdMap, [this](const String& source) {
    // The helper has taken the id out of the pool for this source, which no longer holds it.
    const auto held = startingComponentIds_.find(source);
    if (held != startingComponentIds_.end() && !store_->sourceNameForComponent.has(held->second)) {
      into("allocator.freeGroupBitmap[ componentId ]", held->second).inserting(true);
      allocator_->freeGroupBitmapIs(held->second, true);
    }
  });

  // Nothing is reconciled before every source has had its destination request with all of its groups.
  heldDestinationRequestsOutput_.after(policyStream_, tapStream_).whenInputsComplete([this] {
    runHeldDestinationRequests();
  });

  using Outputs = std::initializer_list<Oyx::Output*>;
  const Outputs fromDestinationRequests{&featureFlagOutput_,
                                        &sourceNameForComponentOutput_,
                                        &chosenIntfOutput_,
                                        &mvgreOutput_,
                                        &portVlanOutput_,
                                        &versionNumOutput_,
                                        &programmedHwViaCacheOutput_,
                                        &requestIdOutput_,
                                        &tapDestinationOutput_,
                                        &policyDestinationOutput_,
                                        &destinationOutput_,
                                        &freeGroupBitmapOutput_,
                                        &componentIdOutput_};
  for (Oyx::Output* output : fromDestinationRequests) {
    output->after(nhgViaStatusStream_, pmapConfigStream_, nhgTypeStream_, sourceNhgConfigStream_, nhgStatusStream_,
                  sourceNameListOutput_, nexthopGroupListOutput_, heldDestinationRequestsOutput_);
  }
  for (Oyx::Output* output : Outputs{&mvgreOutput_, &versionNumOutput_, &tapDestinationOutput_,
                                     &policyDestinationOutput_, &destinationOutput_}) {
    output->after(mcastResponseStream_);
  }
  for (Oyx::Output* output : Outputs{&portVlanOutput_, &programmedHwViaCacheOutput_, &requestIdOutput_}) {
    output->after(nhgChosenViaStream_, hwViaListOutput_);
  }
  for (Oyx::Output* output : Outputs{&nexthopGroupListOutput_, &sourceNameListOutput_, &nexthopGroupRequestOutput_}) {
    output->after(policyStream_, tapStream_);
  }
  hwViaListOutput_.after(policyStream_, nhgViaStatusStream_, nhgTypeStream_, sourceNhgConfigStream_, tapStream_,
                         sourceNameListOutput_);
}

}  // namespace Hardware::Duve::Mivo
