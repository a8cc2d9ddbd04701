#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/Reactor.h"

namespace Sflow {
struct IntfSet;
}

namespace Hardware::DuveTunnel {
struct InLifFeatureKey;
struct InLifFeatureRequestDir;
struct InLifFeatureStatus;
}  // namespace Hardware::DuveTunnel

namespace Hardware::Duve {
struct LagToTcamIdIntfMap;
struct SflowSubIntfStatCodeMap;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;

/// Asks the in-LIF feature service to sample each sub-interface of the sub-interface map, with a policy that names its
/// code, on each TCAM that carries its traffic: its parent port's, or those of its LAG's members. A TCAM whose profile
/// lacks the feature gets no request. It writes and deletes only requests of that feature, and reads the answers only
/// to trace them. A new instance, and each new TCAM profile, sets the requests right again.
class SflowInlifRequestSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const SflowSubIntfStatCodeMap> sflowSubIntfStatCodeMap;
    Pelto::Ptr<DuveTunnel::InLifFeatureRequestDir> intfLifFeatureConfig;
    Pelto::Ptr<const DuveTunnel::InLifFeatureStatus> intfLifFeatureStatus;

    QEL_FIELDS(smcd, sflowSubIntfStatCodeMap, intfLifFeatureConfig, intfLifFeatureStatus);
  };

  explicit SflowInlifRequestSm(Inputs inputs);
  ~SflowInlifRequestSm() override;

  /// The sampled sub-interfaces of each port, and of each LAG that has any.
  QEL_ENTITIES(Vorin::IntfId, Sflow::IntfSet, intfToSubintf);
  /// The TCAM that each sub-interface of a port was requested on.
  QEL_MAP(Vorin::IntfId, SystemTcamId, subIntfToTcamId);
  /// The LAG of each member port that is recorded under a TCAM.
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, memberIntfToLag);
  QEL_ENTITIES(Vorin::IntfId, LagToTcamIdIntfMap, lagToTcamIdIntfMap);

  void handleInitialized();
  /// A parent port or LAG member that has moved to another TCAM takes its sub-interfaces' requests along.
  void handlePortMapVersion();

 private:
  void handleSubIntfStatCode(Vorin::IntfId subIntf);
  void handleInLifFeatureStatus(const DuveTunnel::InLifFeatureKey& key);
  void handleIntfStatusChange(Vorin::IntfId intf);
  void handlePortToLag(Vorin::IntfId port);
  /// Takes a member port out of its LAG's record, and the requests off its TCAM when it was the last member there.
  void forgetMember(Vorin::IntfId port, Vorin::IntfId lag);
  void handleTcamKeyVersion();

  void setPolicyIdToIntfInlifFeature(U32 policyId, Vorin::IntfId logicalIntf, SystemTcamId tcamId, bool add);
  bool isSubIntfSflowTcamEnabled(Vorin::IntfId intf, SystemTcamId tcamId) const;
  void programInlif(Vorin::IntfId intfId, U32 statCode, bool add, Vorin::IntfId parentIntf);
  void programPortChannelInlif(Vorin::IntfId intf, U32 statCode, bool add);
  void handleLagIdToTcamIdToMemberIntf(Vorin::IntfId lagIntf, SystemTcamId tcamId, bool add, Vorin::IntfId memberIntf);
  /// The TCAM that a port's FAP and core give; null if the port is not placed.
  std::optional<SystemTcamId> portTcam(Vorin::IntfId port) const;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
