#pragma once

#include "platform/framework/Slot.h"

namespace Hardware::Duve {
struct FapRevMajorList;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

struct ClbActionCmds;
class ClbSnifActionHwTable;
class ClbSnifSysHeaderInfoHwTable;
class DuveMivoCmdRingHelper;

/// Keeps the CLB sample profile on every FAP: each packet with the CLB statistics code is copied, cropped, to one fixed
/// port. It has no configuration and watches nothing. It writes the profile when it is made and whenever it is asked,
/// and leaves it in the chips when it goes.
class ClbResourceMgrSm : public Qel::Reactor {
 public:
  ClbResourceMgrSm(Pelto::Ptr<const FapRevMajorList> fapRevMajorList, Pelto::Ptr<const Status> duveStatus,
                   Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper);

  /// Writes the whole profile again, whatever the chips hold.
  void doProgramActionCmds();
  void handlePortMapVersion();

  QEL_SLOT(ClbActionCmds, clbActions);
  QEL_SLOT(ClbSnifActionHwTable, clbSnifActionTable);
  QEL_SLOT(ClbSnifSysHeaderInfoHwTable, clbSnifSysHeaderInfoTable);

 private:
  void handleInitialized();

  const Pelto::Ptr<const FapRevMajorList> fapRevMajorList_;
  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper_;
};

}  // namespace Hardware::Duve::Mivo
