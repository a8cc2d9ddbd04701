#pragma once

#include "platform/duve/FapRevision.h"

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

/// What a start chooses by the FAPs present: which groups of components the system gets, and what it hands them. The
/// system's mode is the family of its oldest FAP. A start reads them once; when the FAPs present would make another
/// choice, the agent takes its operations down and starts them again.
struct ChipGates {
  static ChipGates of(const Status& duveStatus);

  /// A FAP of the Jericho2 family is present.
  bool jericho2 = false;
  /// A FAP of either family is present.
  bool jericho2OrJericho3 = false;
  /// The command rings and the TCAM services. It holds whenever `jericho2OrJericho3` does, whose components write
  /// through them; TAP GRE tunnel termination, which writes through the TCAM services, needs it too.
  bool commandRing = false;
  /// TAP aggregation by the stream state machines: in mode Jericho2, or with a Jericho3 FAP, but never in mode Jericho,
  /// whose TAP state machine serves every FAP: the two would take the same tap and tool ports.
  bool tapStreams = false;
  /// TAP aggregation by `TapAggSm`: in mode Jericho, or in a simulation that has no mode yet.
  bool tapAggSm = false;
  /// Postcard telemetry: in mode Jericho or Jericho2.
  bool postcard = false;

  /// The system's mode, which some components read as they run.
  FapType mode = fapTypeUnknown;
  /// The family whose FAPs mirroring and sampling manage: Jericho3 if one of its FAPs is present, else Jericho2.
  FapType managedFamily = fapTypeJericho2;
  /// Accelerated sFlow runs in Jericho3's FPP mode, with the ordered table of egress resources.
  bool fppSflowAccel = false;

  bool operator==(const ChipGates&) const = default;
};

}  // namespace Hardware::Duve::Mivo
