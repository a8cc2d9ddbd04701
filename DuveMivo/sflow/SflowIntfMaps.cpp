/*
 * Defines the map entities, names the egress sampling kinds, and keeps the rule that a set emptied
 * by a removal does not stay.
 */
#include "DuveMivo/sflow/SflowIntfMaps.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(EgressSflowTypeConfig);
QEL_DEFINE(IntfToIntfSetEntry);
QEL_DEFINE(IntfToIntfSet);
QEL_DEFINE(SflowAccelLagIntfMapping);
QEL_DEFINE(PinfoLlrConfig);

const char* enumName(EgressSflowType type) {
  switch (type) {
    case egressSflowPerPort: return "egressSflowPerPort";
    case egressSflowPerSubIntf: return "egressSflowPerSubIntf";
  }
  // Reached only by a value outside the two enumerators.
  return "egressSflowTypeUnknown";
}

void IntfToIntfSet::memberDel(Vorin::IntfId intf, Vorin::IntfId member) {
  // Without an entry for the interface, nothing happens.
  if (const auto entry = intfMembers(intf)) {
    entry->intfDel(member);
    if (entry->intf.empty()) {
      intfMembersDel(intf);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
