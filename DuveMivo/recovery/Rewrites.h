#pragma once

#include <optional>

#include "platform/duve/ChipType.h"
#include "platform/duve/Ids.h"
#include "platform/entities/DuveInterrupts.h"

namespace Qel {
class TraceHandle;
}

namespace Hardware::Duve {
struct FapPortData;
struct Status;
}  // namespace Hardware::Duve

// What the agent writes again after a fault in a chip, and whom it asks to. The interrupt and the parity machines both
// come here: they differ only in how they find the rewrite, in their traces, and in which rewrites need a FAP that the
// Duve status knows.

namespace Hardware::Duve::Mivo {

class ClbResourceMgrSm;
class DuvePostcardPolicyClientSm;
class MirroringResourceMgrSm;
class MirrorOnDropResourceMgrSm;
class MivoTcamDbManagerSm;
class SflowAccelRunnabilitySm;
class SflowResourceMgrSm;
class TapAggMvGreEsemMgrSm;

/// The owners of what is rewritten. A system without a feature lacks its owner, and then that part is left out.
struct RecoveryTargets {
  Pelto::Ptr<const Status> duveStatus;
  Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> duveInterruptStatus;
  Pelto::Ptr<const FapPortData> fapPortData;
  Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm;
  Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm;
  Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm;
  Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm;
  Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm;
  /// Only in mode Jericho or Jericho2.
  Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm;
  /// The entry managers of every feature's TCAM databases, whose banks the shadow holds.
  Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm;
  /// The other writer of the ESEM tables: only with MvGre decoding, or entries that an earlier run left.
  Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm;
};

/// The owners in the order of the fields; either factory reorders its arguments into it.
RecoveryTargets recoveryTargets(
    Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> duveInterruptStatus,
    Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
    Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm,
    Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm, Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
    Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm, Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm,
    Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm);

enum class Rewrite : U8 {
  /// Every TCAM entry and action of the agent's, of every database, from the shadow.
  tcamRules,
  /// The mirror profiles, queue-pair channels and recycle headers.
  mirrorInit,
  /// The sniff action commands of mirroring, sFlow, mirror-on-drop and CLB, and postcard's sniff profile.
  snifActionCmds,
  /// The mirroring and sFlow rows of the forward-action profiles.
  fwdActProfiles,
  /// The TX mirror profiles of the queued ports, then all that the agent last wrote in the TX mirror tables.
  txPortMirrorInfo,
  /// The RX sniff profiles of the queued ports, then every RX profile that the agent last wrote.
  rxPortMirrorInfo,
  /// MvGre's and accelerated sFlow's ESEM entries.
  esemTables,
  /// Accelerated sFlow's egress-OAM counters.
  eoemTables,
};

/// Whether the rewrite serves the FAP of the fault alone; the others write every FAP.
bool onOneFap(Rewrite rewrite);

/// The rewrite of the interrupts that the agent handles; nothing for another id.
std::optional<Rewrite> rewriteOfInterrupt(::Duve::Interrupts::DuveInterruptId id);
/// Every interrupt of the table, in ascending order.
std::vector<::Duve::Interrupts::DuveInterruptId> recoveryInterruptIds();

/// A block with a parity handler, in the order of registration. Blocks that share a handler class share one handler.
struct ParityBlock {
  Block block;
  /// Named in the handler's traces.
  const char* handlerClass;
  /// Nothing for a block that holds nothing of the agent's.
  std::optional<Rewrite> rewrite;
};
const std::vector<ParityBlock>& parityBlocks();

/// Which machine asks, and so how the rewrite is traced.
enum class RecoveryMachine : U8 { interrupt, parity };

/// One fault, as the rewrite sees it.
struct RewriteRequest {
  RecoveryMachine machine;
  /// The asking machine's facility, and what begins its records: its class and function.
  const Qel::TraceHandle& trace;
  Pelto::String speaker;
  Pelto::String fapName;
  /// Null for a rewrite of all FAPs that the parity handlers ask for any name.
  FapId fapId;
};

/// Asks the owners to write their part of `rewrite` again, at once; an absent owner is passed over.
void rewrite(Rewrite rewrite, const RecoveryTargets& targets, const RewriteRequest& request);

}  // namespace Hardware::Duve::Mivo
