#pragma once

#include "platform/nox/TimestampFeatureConfigSm.h"

// clang-format off
namespace Mirroring { struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

/// Tells the timestamping service whether mirroring stamps packets: it does while the agent is active and the
/// mirroring status says so.
class MirroringTimestampConfigSm : public PtpTimeSync::TimestampFeatureConfigSmBase {
 public:
  MirroringTimestampConfigSm(Pelto::Ptr<Qel::Dir> featureConfigDir,
                             Pelto::Ptr<const Mirroring::Status> mirroringStatus);

  /// The feature counts as disabled until `resume`.
  void doCleanup();
  void resume();

 private:
  Pelto::String featureName() const override { return "Mirroring"; }
  bool isFeatureEnabled() const override;

  const Pelto::Ptr<const Mirroring::Status> mirroringStatus_;
};

}  // namespace Hardware::Duve::Mivo
