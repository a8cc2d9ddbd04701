/*
 * Fills the rows of the tunnel-encapsulation QoS table for the shared-table base class, taking the
 * values from a `QosFieldMap` that it shares and does not change.
 */
#include "DuveMivo/chip/QosFieldMap.h"

#include "DuveMivo/registers/Etpp.h"
#include "platform/duve/Catalogue.h"
#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(QosFieldMap);

TunnelEncapQosMapHwTable::TunnelEncapQosMapHwTable(Pelto::String name, AppId appId, Pelto::Ptr<const Status> duveStatus,
                                                   Pelto::Ptr<const QosFieldMap> qosFieldMap)
    : DuveSharedHwTable(std::move(name), appId, std::move(duveStatus)), qosFieldMap_(std::move(qosFieldMap)) {}

AsicUtils::Position TunnelEncapQosMapHwTable::positionOf(const TableIndex& index) const {
  return {.tableEntry = index.outerIndex};
}

void TunnelEncapQosMapHwTable::fill(const Entry& entry) const {
  TunnelEncapQosMapTable image(entry.chipType, entry.buf, static_cast<U16>(entry.len), false, entry.variant);
  // The outer index is both the row and the key into the map, so index (17, 0) writes profile 17's
  // field to row 17.
  image.pipeMappedQosDpIs(qosFieldMap_->qosField(entry.index.outerIndex));
}

}  // namespace Hardware::Duve::Mivo
