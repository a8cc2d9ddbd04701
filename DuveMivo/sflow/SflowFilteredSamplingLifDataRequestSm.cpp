#include "DuveMivo/sflow/SflowFilteredSamplingLifDataRequestSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowFilteredSamplingSmHelpers.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/StatusQueries.h"
#include "platform/framework/Zephlog.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {
namespace {

using DuveTunnel::InLifFeatureKey;
using DuveTunnel::InLifFeatureRequest;
using VazaVivo::lifSflowFilteredSampling;

/// What the service is told with each request.
constexpr U32 filteredSamplingValue = 1;

}  // namespace

SflowFilteredSamplingLifDataRequestSm::SflowFilteredSamplingLifDataRequestSm(const Inputs& inputs,
                                                                             const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::SflowFilteredSamplingLifDataRequestSm", "SflowFilteredSamplingSm"}, duvoControl),
      duveStatus_(OYX_REQUIRED(inputs, duveStatus)),
      inLifFeatureRequestDir_(OYX_REQUIRED(inputs, inLifFeatureRequestDir)),
      tcamPhyIntfToIntf_(OYX_REQUIRED(inputs, tcamPhyIntfToIntf)),
      fapRevMajorList_(OYX_REQUIRED(inputs, fapRevMajorList)),
      smcd_(OYX_REQUIRED(inputs, smcd)) {
  ownInput("BuiltinSmAttrNreadySm7").attr(&Machine::ready, oyx_pipeline0_);
  ownInput("BuiltinSmAttrNdeletingSm8").attr(&Machine::deleting, oyx_pipeline1_);
  input("DuveStatusSm6", duveStatus_)
      .items(&Status::intfIdToSystemTcamId, intfTcamStream_)
      .attr(&Status::tcamKeyVersion, tcamKeyVersionChangeStream_);
  input("TcamPhyIntfToIntfSm4", tcamPhyIntfToIntf_)
      .each(&IntfToIntfSet::intfMembers, "IntfMembersSm5")
      .items(&IntfToIntfSetEntry::intf, tcamIntfStream_);
  input("SmcdSm9", smcd_).items(&CsdHelper::DuveCommonSmData::intfIdToFapPort, intfFapStream_);
  requestOutput_.after(tcamIntfStream_, intfTcamStream_, tcamKeyVersionChangeStream_, oyx_pipeline0_, oyx_pipeline1_,
                       intfFapStream_);
  start();
}

// Every request of the feature goes, whoever made it. A restart runs no destructor, and leaves them.
SflowFilteredSamplingLifDataRequestSm::~SflowFilteredSamplingLifDataRequestSm() {
  if (initialized()) {
    deletingIs(true);
  }
}

bool SflowFilteredSamplingLifDataRequestSm::managed(IntfId tcamIntf) const {
  return filter(intfOnManagedFap(*smcd_, *fapRevMajorList_, tcamIntf),
                "intfOnManagedFap( Optional( smcd ), Optional( fapRevMajorList ), tcamIntf )");
}

SystemTcamId SflowFilteredSamplingLifDataRequestSm::tcamOf(IntfId tcamIntf) const {
  return duveStatus_->intfIdToSystemTcamId(tcamIntf);
}

void SflowFilteredSamplingLifDataRequestSm::eventToTcamIntfStream(IntfId tcamIntf, IntfId intf) {
  TRACE(7, "tcamIntfStream = from( tcamPhyIntfToIntf.intfMembers[].intf[] ): tcamIntf={} intf={}", tcamIntf, intf);
  if (!managed(tcamIntf)) {
    withdrawKept(intf, tcamOf(tcamIntf));
    return;
  }
  const SystemTcamId tcamId = tcamOf(tcamIntf);
  if (filter(tcamId.valid(), "tcamId")) {
    eventToLifDataRequestStream(intf, tcamIntf, tcamId);
  }
}

// An interface whose TCAM changes has each of its sampled interfaces judged against the old TCAM and the new. One that
// has moved onto a FAP that is not managed is still judged against the old TCAM, so that its requests there go. The
// cache keeps every interface's TCAM, managed or not: an id that came while the port's FAP was not yet known as managed
// may carry requests made later (when the FAP becomes known, or by its membership or a key version), and they go when
// the id does. A request on the old TCAM of a port that is not managed, which no port there asked for, was kept: it
// stays while another port carries it there.
void SflowFilteredSamplingLifDataRequestSm::eventToIntfTcamStream(IntfId tcamIntf,
                                                                  const std::optional<SystemTcamId>& tcamId) {
  TRACE(7, "intfTcamStream = from( duveStatus.intfIdToSystemTcamId[] ): tcamIntf={} tcamId={}", tcamIntf, tcamId);
  const bool onManagedFap = managed(tcamIntf);
  const std::optional<SystemTcamId> oldTcamId = cacheAttr0_.exchange(tcamIntf, tcamId);
  const auto requestIntfs = tcamPhyIntfToIntf_->intfMembers(tcamIntf);
  if (!filter(requestIntfs != nullptr, "requestIntfs")) {
    return;
  }
  // An unchanged id is judged as the new one, and only on a managed FAP.
  for (const std::optional<SystemTcamId>& value :
       {oldTcamId != tcamId ? oldTcamId : std::nullopt, onManagedFap ? tcamId : std::nullopt}) {
    if (filter(value && value->valid(), "value")) {
      for (const IntfId intf : requestIntfs->intf.keys()) {
        if (!onManagedFap && value == oldTcamId &&
            !groupByAttr3_.has({{intf, *value, lifSflowFilteredSampling}, filteredSamplingValue})) {
          withdrawKept(intf, *value);
        } else {
          eventToLifDataRequestStream(intf, tcamIntf, *value);
        }
      }
    }
  }
}

// A start keeps the requests that it finds on a FAP it does not manage; it asks none there, but one goes once no port
// carries it, as it would had the FAP been managed.
void SflowFilteredSamplingLifDataRequestSm::withdrawKept(IntfId intf, SystemTcamId tcamId) {
  const InLifFeatureKey key{intf, tcamId, lifSflowFilteredSampling};
  if (!filter(inLifFeatureRequestDir_->requestHas(key), "inLifFeatureRequestDir.request[ key ]") ||
      !filter(!requestShouldBePresent(*smcd_, *tcamPhyIntfToIntf_, key.tcamId, key.intf),
              "( !requestShouldBePresent( Optional( smcd ), Optional( tcamPhyIntfToIntf ), tcamId, intf ) )")) {
    return;
  }
  const Pelto::String record = Qel::format("Deleting kept InLifData request for ({}, {})", intf, key.tcamId);
  TRACE(2, "{}", record);
  Zephlog::defaultHandle().write(2, record);
  into("inLifFeatureRequestDir.request[ key ]", key).deleting();
  inLifFeatureRequestDir_->requestDel(key);
}

// On a FAP that is not managed nothing is asked, but a kept request goes once the port's TCAM no longer justifies it: a
// profile without the feature takes it away, as a start would.
void SflowFilteredSamplingLifDataRequestSm::judgeOnCurrentTcam(IntfId tcamIntf) {
  if (!managed(tcamIntf)) {
    for (const IntfId intf : tcamPhyIntfToIntf_->intfMembers(tcamIntf)->intf.keys()) {
      withdrawKept(intf, tcamOf(tcamIntf));
    }
    return;
  }
  for (const IntfId intf : tcamPhyIntfToIntf_->intfMembers(tcamIntf)->intf.keys()) {
    const SystemTcamId tcamId = tcamOf(tcamIntf);
    if (filter(tcamId.valid(), "tcamId")) {
      eventToLifDataRequestStream(intf, tcamIntf, tcamId);
    }
  }
}

void SflowFilteredSamplingLifDataRequestSm::eventToTcamKeyVersionChangeStream() {
  TRACE(7, "tcamKeyVersionChangeStream = from( duveStatus.tcamKeyVersion ):");
  flatten("tcamPhyIntfToIntf.intfMembers", tcamPhyIntfToIntf_->intfMembers,
          [this](IntfId tcamIntf) { judgeOnCurrentTcam(tcamIntf); });
}

// A port becomes managed once the common data knows its FAP, which comes after its TCAM id: its sampled interfaces are
// judged then. One that leaves its FAP loses its TCAM id afterwards, and with it its requests (intfTcamStream).
void SflowFilteredSamplingLifDataRequestSm::eventToIntfFapStream(IntfId tcamIntf,
                                                                 const std::optional<PortMap>& fapPort) {
  TRACE(7, "intfFapStream = from( smcd.intfIdToFapPort[] ): tcamIntf={} fapId={}", tcamIntf,
        fapPort ? fapPort->fapId : FapId());
  if (filter(fapPort.has_value(), "fapPort") &&
      filter(tcamPhyIntfToIntf_->intfMembersHas(tcamIntf), "tcamPhyIntfToIntf.intfMembers[ tcamIntf ]")) {
    judgeOnCurrentTcam(tcamIntf);
  }
}

// Judged from the current inputs alone, whichever stream brings it.
void SflowFilteredSamplingLifDataRequestSm::eventToLifDataRequestStream(IntfId intf, IntfId tcamIntf,
                                                                        SystemTcamId tcamId) {
  TRACE(7,
        "lifDataRequestStream = merge( intfTcamStream, tcamIntfStream, tcamKeyVersionChangeStream ): intf={} "
        "tcamIntf={} tcamId={}",
        intf, tcamIntf, tcamId);
  const bool filteredSupport = tcamIdWithFilteredSamplingTcamSupport(tcamId);
  const bool subIntfSupport = !Vorin::SubIntfId::isSubIntfId(intf) || tcamIdWithSubIntfSamplingTcamSupport(tcamId);
  const bool tcamSupport = filteredSupport && subIntfSupport;
  const bool present = tcamPhyIntfToIntf_->memberHas(tcamIntf, intf) && tcamOf(tcamIntf) == tcamId;
  const bool enable = present && tcamSupport;

  // Each message is raised once while its condition holds for the slice and the interface.
  const auto report = [&](Oyx::Cache<SliceIntf, bool>& cache, bool condition, auto log) {
    const SliceIntf key{tcamIdToSlice(*smcd_, tcamId), intf};
    const bool known = cache.get(key).has_value();
    cache.put(key, condition ? std::optional(true) : std::nullopt);
    log(key.slice, intf, condition && !known);
  };
  report(cacheAttr1_, present && !filteredSupport, maybeLogTcamProfileFilteredSamplingNotSupported);
  report(cacheAttr2_, present && !subIntfSupport, maybeLogTcamProfileSubIntfSamplingNotSupported);

  TRACE(2, "filtered sampling support: {}", filteredSupport);
  const Pelto::String record =
      Qel::format("({}, {}), enable: {}, present: {}, tcam support: {}", intf, tcamId, enable, present, tcamSupport);
  TRACE(2, "{}", record);
  Zephlog::defaultHandle().write(2, record);

  const InLifFeatureKey key{intf, tcamId, lifSflowFilteredSampling};
  const InLifFeatureRequest request{key, filteredSamplingValue};
  const bool requested = groupByAttr3_.update(request, tcamIntf, enable);
  const Pelto::String action =
      Qel::format("{} InLifData request for ({}, {})", requested ? "Adding" : "Deleting", intf, tcamId);
  TRACE(2, "{}", action);
  Zephlog::defaultHandle().write(2, action);
  const auto target = into("inLifFeatureRequestDir.request[ key ]", key);
  if (requested) {
    target.inserting(request);
    inLifFeatureRequestDir_->requestIs(request);
  } else {
    target.deleting();
    inLifFeatureRequestDir_->requestDel(key);
  }
}

// What an earlier run left that nothing justifies now; it runs once, at readiness.
void SflowFilteredSamplingLifDataRequestSm::eventToOyx_pipeline0(const std::optional<bool>& ready) {
  TRACE(7, "Line 348: from( this.ready ): ready={}", ready);
  if (!filter(ready.value_or(false), "ready")) {
    return;
  }
  flatten("inLifFeatureRequestDir.request", inLifFeatureRequestDir_->request, [this](const InLifFeatureKey& key) {
    if (!filter(key.featureType == lifSflowFilteredSampling,
                "( key.featureType == InLifFeatureType::lifSflowFilteredSampling() )") ||
        !filter(!requestShouldBePresent(*smcd_, *tcamPhyIntfToIntf_, key.tcamId, key.intf),
                "( !requestShouldBePresent( Optional( smcd ), Optional( tcamPhyIntfToIntf ), tcamId, intf ) )")) {
      return;
    }
    const Pelto::String record =
        Qel::format("Deleting InLifData request for ({}, {}) as part of reconcile", key.intf, key.tcamId);
    TRACE(2, "{}", record);
    Zephlog::defaultHandle().write(2, record);
    into("inLifFeatureRequestDir.request[ key ]", key).deleting();
    inLifFeatureRequestDir_->requestDel(key);
  });
}

void SflowFilteredSamplingLifDataRequestSm::eventToOyx_pipeline1(const std::optional<bool>& deleting) {
  TRACE(7, "Line 367: from( this.deleting ): deleting={}", deleting);
  if (!filter(deleting.value_or(false), "deleting")) {
    return;
  }
  flatten("inLifFeatureRequestDir.request", inLifFeatureRequestDir_->request, [this](const InLifFeatureKey& key) {
    if (key.featureType != lifSflowFilteredSampling) {
      return;
    }
    const Pelto::String record =
        Qel::format("Deleting InLifData request for ({}, {}) as part of SM deletion", key.tcamId, key.intf);
    TRACE(2, "{}", record);
    Zephlog::defaultHandle().write(2, record);
    into("inLifFeatureRequestDir.request[ key ]", key).deleting();
    inLifFeatureRequestDir_->requestDel(key);
  });
}

}  // namespace Hardware::Duve::Mivo
