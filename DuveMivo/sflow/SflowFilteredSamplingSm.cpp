/*
 * Turns run values, sub-interface status and LAG membership into pairs of a physical port and an
 * interface it samples for. The handlers call one another directly, and each judgement ends in
 * eventToTcamIntfInsertStream, which inserts or deletes one pair. A handler passes on mostly ids,
 * and the judging steps read run values, status and membership afresh, so the result is the same
 * whichever input changed. The private map of up sub-interfaces lets an event on a parent find its
 * children. A membership change is the one event that first empties a port's entry.
 */
#include "DuveMivo/sflow/SflowFilteredSamplingSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/reactive/Input.h"
#include "platform/reactive/Registry.h"

namespace Hardware::Duve::Mivo {

// The map of parents to sub-interfaces is made here, starts empty and fills from the status stream
// alone, whereas `tcamPhyIntfToIntf` is handed in and shared with its other holders.
SflowFilteredSamplingSm::SflowFilteredSamplingSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::SflowFilteredSamplingSm", "SflowFilteredSamplingSm", Oyx::RunMode::synchronous},
              duvoControl),
      sflowHwConfig_(OYX_REQUIRED(inputs, sflowHwConfig)),
      tcamPhyIntfToIntf_(OYX_REQUIRED(inputs, tcamPhyIntfToIntf)),
      smcd_(OYX_REQUIRED(inputs, smcd)),
      subIntfStatusDir_(OYX_REQUIRED(inputs, subIntfStatusDir)),
      parentIntfToSubIntfs_(std::make_shared<IntfToIntfSet>()) {
  // A port's LAG is read together with the LAG's members.
  Oyx::GlobalState::get().checkRegistry(Oyx::RegistryKey::make(smcd_, "portToLag[]", smcd_, "lagToPort[]"));
  // One collection feeds both streams. The complementary filters at the top of their handlers let
  // each key through in just one of them.
  input("SflowHwConfigSm3", sflowHwConfig_).items(&Sflow::HwConfig::runIntf, runIntfStream_, runSubIntfStream_);
  input("SubIntfStatusDirSm1", subIntfStatusDir_)
      .each(&Interface::SubIntfStatusDir::intfStatus, "IntfStatusSm2")
      .attr(&Interface::SubIntfStatus::operStatus, subIntfStatusStream_);
  input("SmcdSm0", smcd_).items(&Nox::NoxCommonSmData::portToLag, portToLagStream_);

  // Each output names the streams that can lead to a write of it: the parent map is written on
  // status changes alone, the port map at the end of all four paths. A new path to either map has
  // to be added here too.
  parentIntfToSubIntfsOutput_.after(subIntfStatusStream_);
  tcamPhyIntfToIntfOutput_.reconciles(tcamPhyIntfToIntf_->intfMembers, &IntfToIntfSetEntry::intf)
      .after(runIntfStream_, runSubIntfStream_, subIntfStatusStream_, portToLagStream_);
  start();
}

SflowFilteredSamplingSm::~SflowFilteredSamplingSm() = default;

// Without a run value the result is empty, which eventToSubIntfStream tells apart from a value
// other than filtered.
std::optional<Sflow::TrafficSampled> SflowFilteredSamplingSm::runValue(IntfId intf) const {
  return sflowHwConfig_->runIntf.get(intf);
}

// A sub-interface without a status object counts as not up.
bool SflowFilteredSamplingSm::operUp(IntfId subIntf) const {
  const auto status = subIntfStatusDir_->intfStatus(subIntf);
  return status && status->operStatus() == Interface::intfOperUp;
}

void SflowFilteredSamplingSm::eventToRunIntfStream(IntfId intf) {
  TRACE(7, "runIntfStream = from( sflowHwConfig.runIntf[] ): intf={}", intf);
  if (filter(!Vorin::SubIntfId::isSubIntfId(intf), "( !SubIntfId::isSubIntfId( intf ) )")) {
    // The sub-interfaces first, then the interface itself.
    eventToSubIntfParentStream(intf);
    eventToIntfStatusStream(intf);
  }
}

void SflowFilteredSamplingSm::eventToRunSubIntfStream(IntfId subIntf) {
  TRACE(7, "runSubIntfStream = from( sflowHwConfig.runIntf[] ): subIntf={}", subIntf);
  if (filter(Vorin::SubIntfId::isSubIntfId(subIntf), "SubIntfId::isSubIntfId( subIntf )")) {
    eventToSubIntfStream(subIntf);
  }
}

void SflowFilteredSamplingSm::eventToSubIntfStatusStream(IntfId subIntf,
                                                         const std::optional<Interface::IntfOperStatus>& status) {
  TRACE(7, "subIntfStatusStream = from( subIntfStatusDir.intfStatus[].operStatus ): subIntf={} status={}", subIntf,
        status ? Qel::format("Optional( {} )", static_cast<U32>(*status)) : Pelto::String("None"));
  const IntfId parentIntf = Vorin::SubIntfId::parentIntfId(subIntf);
  const Oyx::Step target = "parentIntfToSubIntfs.intfMembers[ parentIntf ].intf[ subIntf ]";
  // Any other status, and none at all, takes the sub-interface out. A parent without an entry has
  // nothing to take out and is left alone.
  if (status == Interface::intfOperUp) {
    into(target, parentIntf, subIntf).inserting();
    parentIntfToSubIntfs_->memberIs(parentIntf, subIntf);
  } else if (parentIntfToSubIntfs_->intfMembersHas(parentIntf)) {
    into(target, parentIntf, subIntf).deleting();
    parentIntfToSubIntfs_->memberDel(parentIntf, subIntf);
  }
  // Needed after both branches: when the sub-interface went down, operUp is now false and this
  // call deletes its pairs from the ports.
  eventToSubIntfStream(subIntf);
}

void SflowFilteredSamplingSm::eventToPortToLagStream(IntfId intf, const std::optional<IntfId>& lag) {
  TRACE(7, "portToLagStream = from( smcd.portToLag[] ): intf={} lag={}", intf, lag);
  // Emptying comes first. In the other order the pairs just inserted for the new LAG would be
  // deleted together with the old ones.
  eventToLagMemberDeleteStream(intf);
  eventToLagRunIntfStream(intf, lag);
}

// A port loses its whole entry on any change of its LAG.
void SflowFilteredSamplingSm::eventToLagMemberDeleteStream(IntfId intf) {
  TRACE(7, "lagMemberDeleteStream = portToLagStream => intf={}", intf);
  const auto intfsToDelete = tcamPhyIntfToIntf_->intfMembers(intf);
  if (!filter(intfsToDelete != nullptr, "intfsToDelete")) {
    return;
  }
  flatten("( *intfsToDelete ).intf", intfsToDelete->intf, [&](IntfId intfToDelete) {
    tcamPhyIntfToIntfOutput_.seenIs(intf, intfToDelete);
    into("tcamPhyIntfToIntf.intfMembers[ intf ].intf[ intfToDelete ]", intf, intfToDelete).deleting();
    tcamPhyIntfToIntf_->memberDel(intf, intfToDelete);
  });
}

void SflowFilteredSamplingSm::eventToLagRunIntfStream(IntfId intf, const std::optional<IntfId>& lag) {
  TRACE(7, "lagRunIntfStream = portToLagStream => intf={} lag={}", intf, lag);
  // A port that left its LAG is judged by its own run values. One that joined has the whole LAG
  // judged again, for every member, and gets its pairs only if `lagToPort` lists it by now. If
  // Ethernet1 leaves Port-Channel10, its pair with Port-Channel10 has just been deleted, and its
  // own run value now decides whether it gets a pair with itself.
  const IntfId key = lag.value_or(intf);
  eventToSubIntfParentStream(key);
  eventToIntfStatusStream(key);
}

void SflowFilteredSamplingSm::eventToIntfStatusStream(IntfId intf) {
  TRACE(7, "intfStatusStream = merge( runIntfStream, lagRunIntfStream ): intf={}", intf);
  // For a port in a LAG this is false whatever its run value, so the port's pair with itself is
  // deleted.
  const bool add = runValue(intf) == Sflow::trafficSampledFiltered && !smcd_->portToLagHas(intf);
  eventToIntfMembersInsertStream(intf, intf, add);
}

void SflowFilteredSamplingSm::eventToSubIntfParentStream(IntfId parentIntf) {
  TRACE(7, "subIntfParentStream = merge( runIntfStream, lagRunIntfStream ): parentIntf={}", parentIntf);
  // Down sub-interfaces are not in this map and need no new judgement, as their pairs went when
  // they went down.
  const auto subIntfs = parentIntfToSubIntfs_->intfMembers(parentIntf);
  if (filter(subIntfs != nullptr, "subIntfs")) {
    flatten("( *subIntfs ).intf", subIntfs->intf, [this](IntfId subIntf) { eventToSubIntfStream(subIntf); });
  }
}

// A LAG member's own sub-interfaces are not sampled, as the member itself is not: its entry holds only what its LAG
// brings, whichever came first, the membership or the run values.
void SflowFilteredSamplingSm::eventToSubIntfStream(IntfId subIntf) {
  TRACE(7, "subIntfStream = merge( subIntfStatusStream, runSubIntfStream, subIntfParentStream ): subIntf={}", subIntf);
  const IntfId parent = Vorin::SubIntfId::parentIntfId(subIntf);
  const auto parentRun = runValue(parent);
  // An existing parent value settles the matter, even against the sub-interface. With the parent
  // at another value than filtered, a filtered sub-interface is not sampled; once the parent has
  // no value, the same sub-interface is, if it is up.
  const bool sampled = !smcd_->portToLagHas(parent) && (parentRun ? parentRun == Sflow::trafficSampledFiltered
                                                                  : runValue(subIntf) == Sflow::trafficSampledFiltered);
  eventToIntfMembersInsertStream(parent, subIntf, operUp(subIntf) && sampled);
}

void SflowFilteredSamplingSm::eventToIntfMembersInsertStream(IntfId baseIntf, IntfId intf, bool add) {
  TRACE(7, "intfMembersInsertStream = merge( subIntfStream, intfStatusStream ): baseIntf={} intf={} add={}", baseIntf,
        intf, add);
  if (!Vorin::PortChannelIntfId::isPortChannelIntfId(baseIntf)) {
    eventToTcamIntfInsertStream(baseIntf, intf, add);
    return;
  }
  // A LAG stands for its current members: Port-Channel10.5 with members Ethernet1 and Ethernet2
  // gives one pair on each port. Without members nothing is written, and the pairs of former
  // members go through their own membership events.
  const auto members = smcd_->lagToPort(baseIntf);
  if (filter(members != nullptr, "members")) {
    flatten("( *members ).port", members->port, [&](IntfId member) { eventToTcamIntfInsertStream(member, intf, add); });
  }
}

void SflowFilteredSamplingSm::eventToTcamIntfInsertStream(IntfId memberIntf, IntfId subIntf, bool add) {
  TRACE(7, "tcamIntfInsertStream = merge( intfMembersInsertStream ): memberIntf={} subIntf={} add={}", memberIntf,
        subIntf, add);
  tcamPhyIntfToIntfOutput_.seenIs(memberIntf, subIntf);
  const auto target = into("tcamPhyIntfToIntf.intfMembers[ memberIntf ].intf[ subIntf ]", memberIntf, subIntf);
  if (add) {
    target.inserting();
    tcamPhyIntfToIntf_->memberIs(memberIntf, subIntf);
  } else if (tcamPhyIntfToIntf_->intfMembersHas(memberIntf)) {
    target.deleting();
    tcamPhyIntfToIntf_->memberDel(memberIntf, subIntf);
  }
}

}  // namespace Hardware::Duve::Mivo
