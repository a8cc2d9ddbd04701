#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"

// What the in-LIF requests of sampling ask before they request, keep or delete one.

namespace Hardware::Duve {
struct FapRevMajorList;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct IntfToIntfSet;

/// Whether the interface's FAP has a revision of the list. Without a FAP port it is FAP 2048, revision 0.
bool intfOnManagedFap(const DuveMivoCommonData& smcd, const FapRevMajorList& fapRevMajorList, Vorin::IntfId intf);

/// Whether the TCAM profile programmed on the TCAM provides filtered sampling, or sampling of sub-interfaces.
bool tcamIdWithFilteredSamplingTcamSupport(SystemTcamId tcamId);
bool tcamIdWithSubIntfSamplingTcamSupport(SystemTcamId tcamId);

/// Whether some physical interface still carries the filtered-sampling request of `intf` on the TCAM.
bool requestShouldBePresent(const DuveMivoCommonData& smcd, const IntfToIntfSet& tcamPhyIntfToIntf, SystemTcamId tcamId,
                            Vorin::IntfId intf);

/// The name that the operator knows the TCAM's slice by. A FAP name or chassis type outside the naming rule gives the
/// FAP's name.
Pelto::String tcamIdToSlice(const DuveMivoCommonData& smcd, SystemTcamId tcamId);

/// The module of a FAP name of the form Linecard3/1, as written; empty for a name of another form.
Pelto::String fapNameToModuleIdStr(const Pelto::String& fapName);

/// Raise TCAM_FEATURE_NOT_SUPPORTED when `log` holds.
void maybeLogTcamProfileFilteredSamplingNotSupported(const Pelto::String& slice, Vorin::IntfId intf, bool log);
void maybeLogTcamProfileSubIntfSamplingNotSupported(const Pelto::String& slice, Vorin::IntfId intf, bool log);

}  // namespace Hardware::Duve::Mivo
