#pragma once

#include <array>
#include <set>

#include "DuveMivo/chip/SchanUtils.h"
#include "platform/duve/CmdRing.h"
#include "platform/framework/Trace.h"

// The two ESEM layouts that give an egress packet an interface number: the source table, keyed by system port and
// in-LIF, and the destination table, keyed by destination. Accelerated sFlow keeps SNMP interface indexes in them and
// MvGre its VLANs, all in one physical table, where an entry is known by its layout and its key alone: whoever writes
// a key last owns the chip's entry, and a clear of a layout removes every writer's entries.

namespace Hardware::Duve {
struct MdbStatus;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

/// The physical table of both layouts.
inline constexpr VoveDed::PhysicalTableId esemSnmpPhysicalTable = 37;

/// What an entry gives: an interface number and its 2-bit format.
struct EsemResult {
  U32 interface = 0;
  U8 format = 0;

  bool operator==(const EsemResult&) const = default;
};

/// An entry of the source table.
struct EsemSrcEntry {
  U16 systemPort = 0;
  U16 globInLif = 0;
  EsemResult result;

  bool operator==(const EsemSrcEntry&) const = default;
};

/// An entry of the destination table. A Jericho3 chip keys on the low 16 bits of the destination.
struct EsemDestEntry {
  U32 destination = 0;
  EsemResult result;

  bool operator==(const EsemDestEntry&) const = default;
};

/// What tells one writer's commands from another's: the FAPs that they serve and how their traces read.
struct EsemCmdDescriptor {
  const Qel::TraceHandle* trace;
  /// The opening of the record traced as a message is filled, as "Class::function".
  const char* fillName;
  FapMaskTypeList (*faps)();
  /// Labels of the key's fields (system port and in-LIF, or destination) and of the result's (interface and
  /// format); a null one leaves its field out of the trace.
  std::array<const char*, 2> keyLabels;
  std::array<const char*, 2> resultLabels;
};

/// One insert, delete or lookup of an entry, on the FAPs of the mask that the descriptor serves. The result is written
/// only by an insert. A FAP whose chip lacks the layout gets no message.
Pelto::Ptr<ZoreRavurIdorav> esemSrcWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                   Pelto::Ptr<const Status> duveStatus,
                                                   const EsemCmdDescriptor& descriptor, const EsemSrcEntry& entry,
                                                   MivoEmDbsCmdCode emCommand);
Pelto::Ptr<ZoreRavurIdorav> esemDestWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                    Pelto::Ptr<const Status> duveStatus,
                                                    const EsemCmdDescriptor& descriptor, const EsemDestEntry& entry,
                                                    MivoEmDbsCmdCode emCommand);

/// Clears both layouts, whoever wrote their entries, from the FAPs of the given families: for each revision present,
/// one batch for the source table, then one for the destination table, addressed to all FAPs; each FAP takes those of
/// its chip type as they are sent. A revision whose chip lacks the layouts is traced and passed over.
void clearEsemTables(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& duveStatus,
                     const Pelto::Ptr<const MdbStatus>& mdbStatus, const std::set<FapType>& fapTypes);

}  // namespace Hardware::Duve::Mivo
