#pragma once

#include <map>

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/ReactorPerEntry.h"

namespace Sflow {
struct HwConfig;
struct IntfSet;
struct SflowRequestorIntfs;
}  // namespace Sflow

namespace Hardware::SflowAccel {
struct Config;
struct Runnability;
}  // namespace Hardware::SflowAccel

namespace Hardware::Duve {
struct SflowSubIntfStatCodeMap;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct SflowAccelLagIntfMapping;

/// Serves one of the two producers of samples: sFlow, unless only the sampled-flow tracker is enabled. It splits the
/// served configuration into a copy for each consumer: "sflowSmHwConfig" for software ingress sampling and filtered
/// sampling, "sflowAccelPPConfigSmHwConfig" for the accelerator (sFlow's interfaces only, each with run value 2) and
/// "egressSflowSmHwConfig". A sampled sub-interface that is not sampled by filters gets its code in the sub-interface
/// map instead, unless its parent is sampled too, which is a conflict that the operator is told of; one of a LAG that
/// the accelerator serves is handed to it through the LAG mapping.
class SflowIntfSm : public Qel::Reactor {
 public:
  enum LogType : U8 { logTypeNone = 0, logTypeConflict = 1, logTypeNoConflict = 2 };

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
    Pelto::Ptr<const Sflow::HwConfig> sftHwConfig;
    Pelto::Ptr<const SflowAccel::Config> sflowAccelConfig;
    Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability;
    Pelto::Ptr<Sflow::HwConfig> sflowSmHwConfig;
    Pelto::Ptr<Sflow::HwConfig> sflowAccelPPConfigSmHwConfig;
    Pelto::Ptr<Sflow::HwConfig> egressSflowSmHwConfig;
    Pelto::Ptr<const Sflow::SflowRequestorIntfs> sflowRequestorIntfs;
    Pelto::Ptr<SflowSubIntfStatCodeMap> sflowSubIntfStatCodeMap;
    Pelto::Ptr<SflowAccelLagIntfMapping> sflowAccelLagToSubIntfsMap;
    Pelto::Ptr<const Sflow::SflowRequestorIntfs> sftRequestorIntfs;

    QEL_FIELDS(smcd, sflowHwConfig, sftHwConfig, sflowAccelConfig, sflowAccelRunnability, sflowSmHwConfig,
               sflowAccelPPConfigSmHwConfig, egressSflowSmHwConfig, sflowRequestorIntfs, sflowSubIntfStatCodeMap,
               sflowAccelLagToSubIntfsMap, sftRequestorIntfs);
  };

  explicit SflowIntfSm(Inputs inputs);
  ~SflowIntfSm() override;

  /// Whether the accelerator samples the interface's ingress traffic.
  bool sflowAccelEnabledOnIntf(Vorin::IntfId intf) const;

  /// The message last raised for each parent interface.
  QEL_MAP(Vorin::IntfId, LogType, parentWithPreviousLog);

 private:
  void handleInitialized();
  void doHandleEnabled();
  void handleEnabled();
  void handleRunIntf();
  void handleRunIntf(Vorin::IntfId intf);
  void handleRunEgressIntf();
  void handleRunEgressIntf(Vorin::IntfId intf);
  void handleSmcdPortState(SystemPhyPortId sppid);
  void handleSmcdFapPort(Vorin::IntfId intf, const PortMap* old);
  void handleSelectedRunIntf(Vorin::IntfId intf);

  void selectedSwFlowHwConfigIs(const Pelto::Ptr<const Sflow::HwConfig>& config);
  void selectedRequestorIntfIs(const Pelto::Ptr<const Sflow::SflowRequestorIntfs>& mapping);

  // The sub-interface codes and the conflicts of parents.
  void handleRequestorIntfMapping(Vorin::IntfId intf);
  /// The requestors of `parent`'s sub-interfaces have gone: each sub-interface that has a code is evaluated again.
  void handleRequestorsGone(Vorin::IntfId parent);
  void handleParentRequestors(Vorin::IntfId parent);
  void handleSubIntfRequestors(Vorin::IntfId subIntf);
  void addToSflowSubIntfStatCodeMap(Vorin::IntfId subIntf);
  void removeFromSflowSubIntfStatCodeMap(Vorin::IntfId subIntf);
  void reportConflict(Vorin::IntfId parent);
  void reportNoConflict(Vorin::IntfId parent);
  /// The served run value; 0 when absent.
  U8 runValue(Vorin::IntfId intf) const;
  /// Whether the served configuration samples a sub-interface through its code: a run value, not filtered sampling's.
  bool sampledByCode(Vorin::IntfId subIntf) const;

  const Inputs in_;
  Pelto::Ptr<const Sflow::HwConfig> selectedSwFlowHwConfig_;
  Pelto::Ptr<const Sflow::SflowRequestorIntfs> selectedRequestorIntf_;
  /// Watches the served configuration.
  Pelto::Ptr<Qel::Reactor> selectedWatcher_;
  /// One reactor for each parent of the served requestor mapping.
  Qel::ReactorPerEntry<Vorin::IntfId, Sflow::IntfSet> reqIntfs_{*this};
};

}  // namespace Hardware::Duve::Mivo
