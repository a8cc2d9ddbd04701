#pragma once

#include "platform/entities/Interface.h"
#include "platform/entities/Sflow.h"
#include "platform/reactive/Oyx.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct IntfToIntfSet;

/// Decides which physical ports sample by TCAM filters, and for which interfaces: each entry of `tcamPhyIntfToIntf` is
/// a port, never a LAG or a sub-interface, and lists the interfaces with run value 1 that the port's TCAM samples for:
/// the port itself, its LAG, and the operationally up sub-interfaces of either; a LAG member samples neither itself nor
/// its own sub-interfaces. A parent with a run value of its own decides for its sub-interfaces; one without lets each
/// decide. It runs without tasks unless told otherwise.
class SflowFilteredSamplingSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
    Pelto::Ptr<IntfToIntfSet> tcamPhyIntfToIntf;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;

    QEL_FIELDS(sflowHwConfig, tcamPhyIntfToIntf, smcd, subIntfStatusDir);
  };

  SflowFilteredSamplingSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);
  ~SflowFilteredSamplingSm() override;

  /// Each parent's operationally up sub-interfaces.
  const IntfToIntfSet& parentIntfToSubIntfs() const { return *parentIntfToSubIntfs_; }

 private:
  using Sm = SflowFilteredSamplingSm;
  using IntfId = Vorin::IntfId;

  void eventToRunIntfStream(IntfId intf);
  void eventToRunSubIntfStream(IntfId subIntf);
  void eventToSubIntfStatusStream(IntfId subIntf, const std::optional<Interface::IntfOperStatus>& status);
  void eventToPortToLagStream(IntfId intf, const std::optional<IntfId>& lag);
  void eventToLagMemberDeleteStream(IntfId intf);
  void eventToLagRunIntfStream(IntfId intf, const std::optional<IntfId>& lag);
  void eventToIntfStatusStream(IntfId intf);
  void eventToSubIntfParentStream(IntfId parentIntf);
  void eventToSubIntfStream(IntfId subIntf);
  void eventToIntfMembersInsertStream(IntfId baseIntf, IntfId intf, bool add);
  void eventToTcamIntfInsertStream(IntfId memberIntf, IntfId subIntf, bool add);

  std::optional<Sflow::TrafficSampled> runValue(IntfId intf) const;
  bool operUp(IntfId subIntf) const;

  const Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig_;
  const Pelto::Ptr<IntfToIntfSet> tcamPhyIntfToIntf_;
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir_;
  const Pelto::Ptr<IntfToIntfSet> parentIntfToSubIntfs_;

  Oyx::Stream<IntfId, std::optional<IntfId>> portToLagStream_{*this, "portToLagStream", 0, &Sm::eventToPortToLagStream};
  Oyx::Stream<IntfId, std::optional<Interface::IntfOperStatus>> subIntfStatusStream_{*this, "subIntfStatusStream", 1,
                                                                                     &Sm::eventToSubIntfStatusStream};
  Oyx::Stream<IntfId> runSubIntfStream_{*this, "runSubIntfStream", 2, &Sm::eventToRunSubIntfStream};
  Oyx::Stream<IntfId> runIntfStream_{*this, "runIntfStream", 3, &Sm::eventToRunIntfStream};

  Oyx::Output parentIntfToSubIntfsOutput_{*this, "parentIntfToSubIntfsIntfMembersIntfOutput"};
  Oyx::NestedOutput<IntfId, IntfId> tcamPhyIntfToIntfOutput_{*this, "tcamPhyIntfToIntfIntfMembersIntfOutput"};
};

}  // namespace Hardware::Duve::Mivo
