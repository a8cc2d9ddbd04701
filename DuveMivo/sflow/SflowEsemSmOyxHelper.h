#pragma once

#include "DuveMivo/sflow/SflowAccelTypes.h"

namespace Interface {
struct SubIntfStatus;
}

namespace Hardware::Duve::Mivo {

/// What the ESEM machines ask of interfaces: their kind, a sub-interface's parent and its entry's value.
class SflowEsemSmOyxHelper : public Pelto::Node {
 public:
  explicit SflowEsemSmOyxHelper(Pelto::Ptr<const Status> duveStatus) : duveStatus_(std::move(duveStatus)) {}

  const Pelto::Ptr<const Status>& duveStatus() const { return duveStatus_; }

  bool isL3FloodIntf(Vorin::IntfId intf) const { return Vorin::L3FloodIntfId::isL3FloodIntfId(intf); }
  bool isLag(Vorin::IntfId intf) const { return Vorin::PortChannelIntfId::isPortChannelIntfId(intf); }
  bool isSubIntf(Vorin::IntfId intf) const { return Vorin::SubIntfId::isSubIntfId(intf); }
  Vorin::IntfId subIntfParentIntfId(Vorin::IntfId subIntf) const { return Vorin::SubIntfId::parentIntfId(subIntf); }
  /// Format 0 with the sub-interface's own SNMP index.
  SflowEsemValue subIntfSflowEsemValue(const Interface::SubIntfStatus& subIntfStatus) const;
  /// Whether an egress sub-interface's entry may carry its own index.
  bool toggleEgressSubIntfEnabled() const;

 private:
  Pelto::Ptr<const Status> duveStatus_;
};

}  // namespace Hardware::Duve::Mivo
