#pragma once

#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/DuveSflow.h"
#include "platform/nox/NoxCommonSmData.h"
#include "platform/reactive/Oyx.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;

/// What the interface-type machine keeps for itself: the sampled sub-interfaces of each parent, which one of its stages
/// writes and others read back through reactors of their own.
struct EgressSflowIntfTypeLocalStore : Qel::Entity {
  QEL_ENTITY(EgressSflowIntfTypeLocalStore);
  QEL_ATTR(Pelto::Ptr<IntfToIntfSet>, phyIntfToSubIntfs);
};

/// Decides how egress sFlow programs each interface that "egressSflowSmHwConfig" samples on egress: a port or LAG that
/// is sampled itself is sampled per port, the parent of sampled sub-interfaces that is not is sampled per
/// sub-interface. It also says which sampled sub-interfaces are active: those whose parent port, or a member of whose
/// parent LAG, egress sFlow has programmed for its sub-interfaces. Both results outlive the agent. It runs without
/// tasks unless told otherwise.
class EgressSflowIntfTypeSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
    Pelto::Ptr<EgressSflowTypeConfig> sflowConfig;
    Pelto::Ptr<SflowIntfStatus> sflowIntfStatus;

    QEL_FIELDS(smcd, sflowHwConfig, sflowConfig, sflowIntfStatus);
  };

  EgressSflowIntfTypeSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);
  ~EgressSflowIntfTypeSm() override;

  /// The sampled sub-interfaces of each parent.
  const IntfToIntfSet& phyIntfToSubIntfs() const { return *phyIntfToSubIntfs_; }
  Pelto::Ptr<const EgressSflowIntfTypeLocalStore> localAttrStore() const { return localAttrStore_; }

 private:
  using Sm = EgressSflowIntfTypeSm;
  using IntfId = Vorin::IntfId;

  void eventToPhyIntfStream(IntfId intf);
  void eventToOyx_pipeline0(IntfId intf, const std::optional<bool>& exists);
  void eventToParentIntfStream(IntfId parentIntf);
  void eventToOyx_pipeline1(IntfId intf);
  void eventToOyx_pipeline2(IntfId intf, const std::optional<IntfId>& lag);
  void eventToOyx_pipeline3(IntfId lag, const Pelto::Ptr<const Nox::NoxLagPortList>& portList);
  void eventToOyx_pipeline4(IntfId phyIntf);
  void eventToOyx_pipeline5(IntfId parentIntf, IntfId subIntf);

  /// Writes the activity of each sampled sub-interface of `parent`.
  void flattenSubIntfs(IntfId parent, const std::function<bool()>& active);
  void activeSubIntfIs(IntfId subIntf, bool active);

  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig_;
  const Pelto::Ptr<EgressSflowTypeConfig> sflowConfig_;
  const Pelto::Ptr<SflowIntfStatus> sflowIntfStatus_;
  const Pelto::Ptr<EgressSflowIntfTypeLocalStore> localAttrStore_;
  const Pelto::Ptr<IntfToIntfSet> phyIntfToSubIntfs_;

  Oyx::Stream<IntfId, IntfId> oyx_pipeline5_{*this, "oyx_pipeline5", 6, &Sm::eventToOyx_pipeline5};
  Oyx::Stream<IntfId, Pelto::Ptr<const Nox::NoxLagPortList>> oyx_pipeline3_{*this, "oyx_pipeline3", 4,
                                                                            &Sm::eventToOyx_pipeline3};
  Oyx::Stream<IntfId, std::optional<IntfId>> oyx_pipeline2_{*this, "oyx_pipeline2", 3, &Sm::eventToOyx_pipeline2};
  Oyx::Stream<IntfId> phyIntfStream_{*this, "phyIntfStream", 2, &Sm::eventToPhyIntfStream};
  Oyx::Stream<IntfId> oyx_pipeline4_{*this, "oyx_pipeline4", 5, &Sm::eventToOyx_pipeline4};
  Oyx::Stream<IntfId> parentIntfStream_{*this, "parentIntfStream", 1, &Sm::eventToParentIntfStream};
  Oyx::Stream<IntfId, std::optional<bool>> oyx_pipeline0_{*this, "oyx_pipeline0", 0, &Sm::eventToOyx_pipeline0};

  Oyx::CollectionOutput<IntfId> activeSubIntfOutput_{*this, "sflowIntfStatusEgressActiveSubIntfIdOutput"};
  Oyx::CollectionOutput<IntfId> sflowTypeOutput_{*this, "sflowConfigSflowTypeOutput"};
  Oyx::Output phyIntfToSubIntfsOutput_{*this, "phyIntfToSubIntfsIntfMembersIntfOutput"};
};

/// Whether `intf`'s port, or for a LAG (or a sub-interface of either) one of its members, is programmed for the
/// egress sampling of sub-interfaces.
bool hasActiveMember(const DuveMivoCommonData& smcd, const SflowIntfStatus& sflowIntfStatus, Vorin::IntfId intf);

}  // namespace Hardware::Duve::Mivo
