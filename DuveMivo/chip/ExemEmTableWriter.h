#pragma once

#include "platform/framework/Format.h"

// clang-format off
namespace SchanAccel { class CmdRingConfig; }
namespace TapAgg { struct CliConfig; }
namespace Hardware::Duve { class ExemTableMirrorOnCongestion; struct ExemEntry; enum EmCmdType : U8; struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

struct EpmfMirrorInfo;

struct ExemEmTableSize {
  static constexpr U32 maxNumExemEntries = 2;
};

/// Writes the exact-match entry by which congestion selects a session's egress mirror action.
class ExemEmTableWriter : public Pelto::Node {
 public:
  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig;
    Pelto::Ptr<ExemTableMirrorOnCongestion> exemTableMirrorOnCongestion;
    Pelto::Ptr<const EpmfMirrorInfo> epmfMirrorInfo;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;

    QEL_FIELDS(duveStatus, cmdRingConfig, exemTableMirrorOnCongestion, epmfMirrorInfo, tapAggCliConfig);
  };

  explicit ExemEmTableWriter(Inputs inputs) : in_(std::move(inputs)) {}

  /// Adds the entry on the FAPs that do not run TAP aggregation, or removes it from all. Does nothing for a session
  /// that holds no EPMF profile.
  void programExemCongestionEntry(const Pelto::String& sessionName, bool add) const;
  /// Removes the entry from all FAPs, whichever session's profile it carries: one that an earlier agent wrote.
  void removeExemCongestionEntry() const;
  /// Removes the entry from the FAPs that run TAP aggregation, which an add leaves alone: one written there before
  /// they ran it.
  void removeExemCongestionEntryFromTapAggFaps() const;
  /// Whether the entry that the chips hold carries the session's EPMF profile.
  bool congestionEntryCarries(const Pelto::String& sessionName) const;

 private:
  void writeExemCongestionEntry(U8 actionProfile, bool add) const;
  void enqueueExemWrite(const ExemEntry& entry, EmCmdType cmdType) const;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
