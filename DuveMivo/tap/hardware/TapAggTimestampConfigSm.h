#pragma once

#include "platform/nox/TimestampFeatureConfigSm.h"

// clang-format off
namespace SchanAccel { struct CoprocessorStatus; }
namespace TapAgg { struct CliConfig; }
namespace Timestamping { struct Status; }
namespace Hardware::Duve { struct Status; }
// clang-format on

namespace Hardware::Duve::Mivo {

/// Tells the timestamping service whether TAP aggregation stamps packets: it does when it is configured and the TCAM
/// databases of a TAP-mode FAP carry the timestamp action, or else when the interfaces' timestamping says so.
class TapAggTimestampConfigSm : public PtpTimeSync::TimestampFeatureConfigSmBase {
 public:
  struct Inputs {
    Pelto::Ptr<Qel::Dir> featureConfigDir;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> coprocessorStatus;
    Pelto::Ptr<const Timestamping::Status> timestampIntfStatus;
  };

  explicit TapAggTimestampConfigSm(const Inputs& inputs);

  bool timestampActionFoundInTapAggDbs() const;
  /// The feature counts as disabled until `resume`.
  void doCleanup();
  void resume();

 private:
  Pelto::String featureName() const override { return "TapAgg"; }
  bool isFeatureEnabled() const override;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
