#pragma once

#include "platform/entities/PolicyMap.h"
#include "platform/entities/Recirculation.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/nox/TapAggSm.h"

namespace Interface {
struct TunnelIntfConfig;
}

namespace NoxTcam {
struct TcamProfileInputDir;
}

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class TapAggHelper;
struct MivoStatus;

/// TAP aggregation on a system in mode Jericho: the generic machine, with what the Duve chips need besides. It passes
/// LAG destinations, port maps, TCAM key versions and slots on to its `TapAggHelper`; it publishes the recirculation
/// ports that tap ports are granted; it keeps the settings of policy groups in step with their policies; and it gives
/// TAP tunnels and their tap members groups of their own.
///
/// TapAggSm.cpp has the machine; TapAggSmGrants.cpp, TapAggSmPolicies.cpp and TapAggSmTunnels.cpp its nested reactors.
class TapAggSm : public Nox::TapAggSm {
 public:
  struct OwnInputs {
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIntfConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIvrelIntfConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> tapAggPmapTypeConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> tapAggIvrelPmapTypeConfig;
    Pelto::Ptr<const NoxTcam::TcamProfileInputDir> cliTcamProfileInputDir;
    Pelto::Ptr<NoxTcam::TcamProfileInputDir> tcamProfileInputDir;
    /// Only its name is used: that of the client whose grants are taken.
    Pelto::Ptr<Recirculation::RequestDir> recircPortRequest;
    Pelto::Ptr<const Recirculation::ClientGrantDir> recircPortClientGrantDir;
  };

  /// The common data of the inputs must be a `DuveMivoCommonData`, and the helper a `TapAggHelper`.
  TapAggSm(Nox::TapAggSm::Inputs inputs, OwnInputs own);
  ~TapAggSm() override;

  const OwnInputs& ownInputs() const { return own_; }
  TapAggHelper& tapAggHelper() const { return helper_; }
  bool profileSupportsSingleDest() const { return profileSupportsSingleDest_; }

  /// From the agent's port-map fan-out.
  void handlePortMapVersion();

  // What the nested reactors report.
  void handleRecircPortGrants();
  void handleRecircPortGrantVersion(const Recirculation::GrantDir& grantDir, const Recirculation::Grant& grant);
  void handleRecircPortGrantRemove(const Pelto::String& name);
  void handlePolicyAction(const PolicyMap::PolicyMapConfig& policyMap, const PolicyMap::ClassAction& classAction,
                          PolicyMap::ActionType actionType, TapAgg::PolicyFeatureType featureType);
  void handlePolicyActionPmap(const PolicyMap::PolicyMapConfig& policyMap, TapAgg::PolicyFeatureType featureType);
  void handlePolicyActionRemove(const Pelto::String& pmapName, const Pelto::String& className,
                                PolicyMap::ActionType actionType, TapAgg::PolicyFeatureType featureType);
  void handleClassActionRemove(const Pelto::String& pmapName, const Pelto::String& className,
                               TapAgg::PolicyFeatureType featureType);
  void handlePolicyMapRemove(const PolicyMap::PolicyMapSubConfig* subConfig, const Pelto::String& pmapName,
                             TapAgg::PolicyFeatureType featureType);
  void handleIntfPmap(Vorin::IntfId intf, TapAgg::PolicyFeatureType featureType);

  class QelTapTunnel;
  /// Null if the tunnel has none.
  Pelto::Ptr<QelTapTunnel> qelTapTunnel(Vorin::IntfId intf) const { return tapTunnel_(intf); }

 protected:
  void handleInitialized() override;
  bool groupInUse(U32 groupId) const override;
  bool readyForHwCleanup() const override;
  void handleGroupsReleased() override;

 private:
  class NestedSm_GrantDir;
  class NestedSm_Pmap;
  class PolicyFamily;

  void handleLagDestId(Vorin::IntfId lag);
  void handleSlotInfo(const Pelto::String& sliceName);
  void handleTcamKeyVersion();
  void handleTapAggFapmask();

  const OwnInputs own_;
  DuveMivoCommonData& smcd_;
  TapAggHelper& helper_;
  MivoStatus& status_;
  const Status& hwDuveStatus_;
  bool profileSupportsSingleDest_ = false;
  /// The FAPs that ran TAP aggregation when the tap ports last asked for their recirculation ports.
  SchanAccel::Fapmask tapAggFapmask_;
  Qel::ReactorPerEntry<Pelto::String, Recirculation::GrantDir, NestedSm_GrantDir> grantDir_{*this};
  Pelto::Ptr<PolicyFamily> pmap_;
  Pelto::Ptr<PolicyFamily> apmap_;
  Qel::ReactorPerEntry<Vorin::IntfId, Interface::TunnelIntfConfig, QelTapTunnel> tapTunnel_{*this};
};

}  // namespace Hardware::Duve::Mivo
