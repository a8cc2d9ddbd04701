#pragma once

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

/// Which groups of components a system gets. The system's mode is the family of its oldest FAP. The gates are read
/// once, so a FAP of another family that arrives later brings no component with it.
struct ChipGates {
  static ChipGates of(const Status& duveStatus);

  /// A FAP of the Jericho2 family is present.
  bool jericho2 = false;
  /// A FAP of either family is present.
  bool jericho2OrJericho3 = false;
  /// The command rings and the TCAM services. It holds whenever `jericho2OrJericho3` does, whose components write
  /// through them; TAP GRE tunnel termination, which writes through the TCAM services, needs it too.
  bool commandRing = false;
  /// TAP aggregation by the stream state machines: in mode Jericho2, or with a Jericho3 FAP.
  bool tapStreams = false;
  /// TAP aggregation by `TapAggSm`: in mode Jericho, or in a simulation that has no mode yet.
  bool tapAggSm = false;
  /// Postcard telemetry: in mode Jericho or Jericho2.
  bool postcard = false;
};

}  // namespace Hardware::Duve::Mivo
