#pragma once

#include "DuveMivo/chip/CmdType.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/SchanCmd.h"
#include "platform/framework/Trace.h"

// A feature writes chips by adding commands to one batch (`SchanAccel::schanCmdsFactory`), and handing that to
// `cmdBatchEnqHelper` once. A command's message is filled later, when there is room in the ring.

namespace Hardware::Duve::Mivo {

/// The facility of all chip commands.
extern const Qel::TraceHandle cmdRingTrace;

inline Pelto::String addressText(const void* address) { return fmt::format("{}", address); }

/// The base of the agent's chip commands.
class DuveMivoSchanCmd : public ZoreRavurIdorav {
 public:
  DuveMivoSchanCmd(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus,
                   CmdType cmdType = CmdType::none)
      : ZoreRavurIdorav(fapmask, std::move(duveStatus)), cmdType_(cmdType) {}

  CmdType cmdType() const { return cmdType_; }

 protected:
  /// The record with which the filling of a message begins.
  static void traceFill(const char* className, const SchanAccel::schan_xmsg_user_* msg, ChipType chipType, U8 coreId);
  /// A queued write whose entry the FAP's chip, as it is now, does not have.
  static void traceBeyondTable(const char* className, ChipType chipType, U32 entry);

 private:
  CmdType cmdType_;
};

FapMaskTypeList fapMaskTypesListJericho2();
FapMaskTypeList fapMaskTypesListJericho3();
FapMaskTypeList fapMaskTypesListJericho2Jericho3();

/// Enqueues the batch, and raises the ring's enqueue version by one. An empty batch changes nothing.
void cmdBatchEnqHelper(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring,
                       const Pelto::Ptr<SchanAccel::SchanCmds>& batch);

/// The same for a batch of one command.
void enqueueAlone(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, Pelto::Ptr<SchanAccel::SchanCmd> cmd);

/// The command, directed to one core.
template <class Cmd>
Pelto::Ptr<Cmd> onCore(LocalCoreId core, Pelto::Ptr<Cmd> cmd) {
  cmd->coreInfoIs(localCoreIdToCoreInfo(core));
  return cmd;
}

}  // namespace Hardware::Duve::Mivo
