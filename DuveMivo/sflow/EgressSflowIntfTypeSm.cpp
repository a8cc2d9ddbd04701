/*
 * Turns the set of interfaces sampled on egress into an sFlow type for ports and LAGs and an
 * activity mark for sampled sub-interfaces. Sampled sub-interfaces are first grouped by parent in
 * a local collection, whose changes feed later stages together with changes in LAG membership and
 * port status. Handlers read the current collections again before they write, so each output has
 * to run after the streams it depends on.
 */
#include "DuveMivo/sflow/EgressSflowIntfTypeSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/framework/Reflection.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

namespace {

using Vorin::IntfId;

Pelto::String optionalText(const std::optional<bool>& value) {
  return value ? Qel::format("Optional( {} )", *value) : Pelto::String("None");
}

Pelto::String optionalText(const Pelto::Ptr<const Nox::NoxLagPortList>& ports) {
  return ports ? Qel::format("Optional( {} )", ports->port.keys()) : Pelto::String("None");
}

}  // namespace

QEL_DEFINE(EgressSflowIntfTypeLocalStore);

EgressSflowIntfTypeSm::EgressSflowIntfTypeSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::EgressSflowIntfTypeSm", "EgressSflowIntfTypeSm", Oyx::RunMode::synchronous},
              duvoControl),
      smcd_(OYX_REQUIRED(inputs, smcd)),
      sflowHwConfig_(OYX_REQUIRED(inputs, sflowHwConfig)),
      sflowConfig_(OYX_REQUIRED(inputs, sflowConfig)),
      sflowIntfStatus_(OYX_REQUIRED(inputs, sflowIntfStatus)),
      localAttrStore_(std::make_shared<EgressSflowIntfTypeLocalStore>()),
      phyIntfToSubIntfs_(std::make_shared<IntfToIntfSet>()) {
  // The store holds the same set that oyx_pipeline0 fills through phyIntfToSubIntfs_, so the
  // reactors attached to the store below see those changes.
  localAttrStore_->phyIntfToSubIntfsIs(phyIntfToSubIntfs_);
  // The order of the declarations below is that of a deletion's replay: a LAG's members before the ports' LAGs, and
  // of one sampled interface, its place under its parent before its own type.
  input("SflowIntfStatusSm4", sflowIntfStatus_).items(&SflowIntfStatus::egressActiveSubIntfMember, oyx_pipeline4_);
  input("SmcdSm3", smcd_)
      .items(&Nox::NoxCommonSmData::lagToPort, oyx_pipeline3_)
      .items(&Nox::NoxCommonSmData::portToLag, oyx_pipeline2_);
  // The local collection is written by oyx_pipeline0 and read back by the streams of its own reactors.
  auto& local = input("PhyIntfToSubIntfsSm1", localAttrStore_)
                    .through(&EgressSflowIntfTypeLocalStore::phyIntfToSubIntfs, "PhyIntfToSubIntfsSm2");
  local.each(&IntfToIntfSet::intfMembers, "IntfMembersSm5").items(&IntfToIntfSetEntry::intf, oyx_pipeline5_);
  local.items(&IntfToIntfSet::intfMembers, parentIntfStream_);
  input("SflowHwConfigSm0", sflowHwConfig_).items(&Sflow::HwConfig::runEgressIntf, oyx_pipeline0_, phyIntfStream_);

  phyIntfToSubIntfsOutput_.after(oyx_pipeline0_);
  // The active sub-interfaces are worked out from the local collection, so they wait for it.
  activeSubIntfOutput_.reconciles(sflowIntfStatus_->egressActiveSubIntfId)
      .after(oyx_pipeline5_, oyx_pipeline3_, oyx_pipeline2_, oyx_pipeline4_, phyIntfToSubIntfsOutput_);
  // Both streams end in eventToOyx_pipeline1, which writes the types, so this output waits for
  // both.
  sflowTypeOutput_.reconciles(sflowConfig_->sflowType).after(phyIntfStream_, parentIntfStream_);
  start();
}

EgressSflowIntfTypeSm::~EgressSflowIntfTypeSm() = default;

void EgressSflowIntfTypeSm::eventToPhyIntfStream(IntfId intf) {
  TRACE(7, "phyIntfStream = from( sflowHwConfig.runEgressIntf[] ): intf={}", intf);
  // Sub-interfaces get no type of their own; oyx_pipeline0 receives the same collection and files
  // them under their parents.
  if (filter(!Vorin::SubIntfId::isSubIntfId(intf), "( !SubIntfId::isSubIntfId( intf ) )")) {
    eventToOyx_pipeline1(intf);
  }
}

void EgressSflowIntfTypeSm::eventToOyx_pipeline0(IntfId intf, const std::optional<bool>& exists) {
  TRACE(7, "Line 42: from( sflowHwConfig.runEgressIntf[] ): intf={} exists={}", intf, optionalText(exists));
  if (!filter(Vorin::SubIntfId::isSubIntfId(intf), "SubIntfId::isSubIntfId( intf )")) {
    return;
  }
  const IntfId parentIntf = Vorin::SubIntfId::parentIntfId(intf);
  const Oyx::Step target = "phyIntfToSubIntfs.intfMembers[ parentIntf ].intf[ intf ]";
  // No value means that the interface is no longer sampled. The check for the parent's entry in
  // the other branch makes a deletion under an unknown parent do nothing.
  if (exists) {
    const auto entry = phyIntfToSubIntfs_->intfMembersIs(parentIntf);
    into(target, parentIntf, intf).inserting();
    entry->intfIs(intf);
  } else if (phyIntfToSubIntfs_->intfMembersHas(parentIntf)) {
    into(target, parentIntf, intf).deleting();
    phyIntfToSubIntfs_->memberDel(parentIntf, intf);
  }
}

void EgressSflowIntfTypeSm::eventToParentIntfStream(IntfId parentIntf) {
  TRACE(7, "parentIntfStream = from( phyIntfToSubIntfs.intfMembers[] ): parentIntf={}", parentIntf);
  eventToOyx_pipeline1(parentIntf);
}

// Being sampled itself decides before having sampled sub-interfaces. A LAG's type stays on the LAG.
void EgressSflowIntfTypeSm::eventToOyx_pipeline1(IntfId intf) {
  TRACE(7, "Line 59: merge( parentIntfStream, phyIntfStream ): intf={}", intf);
  // Stays empty for an interface that is neither sampled nor the parent of a sampled
  // sub-interface. A port sampled along with its sub-interface 10 is typed per port; once the port
  // alone is dropped from sampling, its event gives per sub-interface.
  std::optional<EgressSflowType> type;
  if (sflowHwConfig_->runEgressIntfHas(intf)) {
    type = egressSflowPerPort;
  } else if (phyIntfToSubIntfs_->intfMembersHas(intf)) {
    type = egressSflowPerSubIntf;
  }
  sflowTypeOutput_.seenIs(intf);
  into("sflowConfig.sflowType[ intf ]", intf).write(sflowConfig_->sflowType, type);
}

// A port in a LAG lends no activity to its own sub-interfaces.
void EgressSflowIntfTypeSm::eventToOyx_pipeline2(IntfId intf, const std::optional<IntfId>& lag) {
  TRACE(7, "Line 70: from( smcd.portToLag[] ): intf={} lag={}", intf, lag);
  flattenSubIntfs(intf, [&] { return !lag && sflowIntfStatus_->egressActiveSubIntfMemberHas(intf); });
}

void EgressSflowIntfTypeSm::eventToOyx_pipeline3(IntfId lag, const Pelto::Ptr<const Nox::NoxLagPortList>& portList) {
  TRACE(7, "Line 79: from( smcd.lagToPort[] ): lag={} portList={}", lag, optionalText(portList));
  // A LAG that has gone arrives with a null list, which makes its sub-interfaces inactive without
  // a look at the status.
  flattenSubIntfs(lag, [&] { return portList && hasActiveMember(*smcd_, *sflowIntfStatus_, lag); });
}

void EgressSflowIntfTypeSm::eventToOyx_pipeline4(IntfId phyIntf) {
  TRACE(7, "Line 90: from( sflowIntfStatus.egressActiveSubIntfMember[] ): phyIntf={}", phyIntf);
  // A port's status counts for its LAG when it has one: with port 3 in LAG 7, a change on port 3
  // rewrites the sub-interfaces of LAG 7, not those of port 3.
  const IntfId parent = smcd_->portToLag.get(phyIntf).value_or(phyIntf);
  flattenSubIntfs(parent, [&] { return hasActiveMember(*smcd_, *sflowIntfStatus_, parent); });
}

void EgressSflowIntfTypeSm::eventToOyx_pipeline5(IntfId parentIntf, IntfId subIntf) {
  TRACE(7, "Line 104: from( phyIntfToSubIntfs.intfMembers[].intf[] ): parentIntf={} subIntf={}", parentIntf, subIntf);
  // A port in a LAG lends no activity to its own sub-interfaces, whatever the status still says of the port.
  const std::optional<IntfId> lag = smcd_->portToLag.get(parentIntf);
  // The event does not say whether the sub-interface came or went, so sampling is looked up again
  // and a removed one is written as inactive. A null LAG id counts as no LAG.
  activeSubIntfIs(subIntf, sflowHwConfig_->runEgressIntfHas(subIntf) && !(lag && *lag) &&
                               hasActiveMember(*smcd_, *sflowIntfStatus_, parentIntf));
}

void EgressSflowIntfTypeSm::flattenSubIntfs(IntfId parent, const std::function<bool()>& active) {
  const auto subIntfs = phyIntfToSubIntfs_->intfMembers(parent);
  if (!filter(subIntfs != nullptr, "subIntfs")) {
    return;
  }
  // The activity is worked out inside the loop, so a parent without sampled sub-interfaces costs
  // no scan of LAG members.
  flatten("( *subIntfs ).intf", subIntfs->intf, [&](IntfId subIntf) { activeSubIntfIs(subIntf, active()); });
}

void EgressSflowIntfTypeSm::activeSubIntfIs(IntfId subIntf, bool active) {
  activeSubIntfOutput_.seenIs(subIntf);
  into("sflowIntfStatus.egressActiveSubIntfId[ subIntf ]", subIntf)
      .write(sflowIntfStatus_->egressActiveSubIntfId, active);
}

bool hasActiveMember(const DuveMivoCommonData& smcd, const SflowIntfStatus& sflowIntfStatus, Vorin::IntfId intf) {
  const IntfId parent = Vorin::SubIntfId::isSubIntfId(intf) ? Vorin::SubIntfId::parentIntfId(intf) : intf;
  if (!Vorin::PortChannelIntfId::isPortChannelIntfId(parent)) {
    return sflowIntfStatus.egressActiveSubIntfMemberHas(intf);
  }
  const auto members = smcd.lagToPort(parent);
  if (!members) {
    return false;
  }
  // One programmed member is enough: with ports 1 and 2 in the LAG and only port 2 programmed, the
  // result is true. A LAG with an empty member list gives false.
  return std::ranges::any_of(members->port.keys(),
                             [&](IntfId member) { return sflowIntfStatus.egressActiveSubIntfMemberHas(member); });
}

}  // namespace Hardware::Duve::Mivo
