#pragma once

#include "platform/duve/SharedHwTable.h"
#include "platform/framework/Entity.h"

namespace Hardware::Duve::Mivo {

/// The QoS and drop precedence that a tunnel encapsulation maps a QoS profile to.
using QosFieldEntry = U16;
/// The profile whose entry carries the DSCP of accelerated sFlow datagrams.
inline constexpr U32 qosDpFieldIndex = 17;

struct QosFieldMap : Qel::Entity {
  QEL_ENTITY(QosFieldMap);
  QEL_MAP(U32, QosFieldEntry, qosField);
};

/// The tunnel-encapsulation QoS map's entries, filled from a `QosFieldMap`. Its index is (entry, 0).
class TunnelEncapQosMapHwTable : public DuveSharedHwTable {
 public:
  TunnelEncapQosMapHwTable(Pelto::String name, AppId appId, Pelto::Ptr<const Status> duveStatus,
                           Pelto::Ptr<const QosFieldMap> qosFieldMap);

 private:
  std::string_view accessorName() const override { return "TunnelEncapQosMapTable"; }
  AsicUtils::Position positionOf(const TableIndex& index) const override;
  void fill(const Entry& entry) const override;
  /// The copy of ETPPB alone.
  bool writesVariant(U8 variant) const override { return variant == 0; }

  const Pelto::Ptr<const QosFieldMap> qosFieldMap_;
};

}  // namespace Hardware::Duve::Mivo
