#pragma once

#include "DuveMivo/tap/tunnel/TapAggMvGreEsemSmOyx.h"
#include "platform/framework/Reactor.h"

namespace Hardware::Duve::Mivo {

/// Keeps `MvGreEsemEntries` equal to the two MvGre maps of the TAP configuration: one entry for each mapping whose
/// VLAN is not 0. A machine of its own streams each map; both run inside the change that moves them, so an edit of a
/// map has reached the entries when its notification returns. It never touches the chips.
class TapAggMvGreEsemSm : public Qel::Reactor {
 public:
  /// The children's task priority.
  static constexpr Ruk::TaskPriority childPriority = 3;

  TapAggMvGreEsemSm(const Pelto::Ptr<const TapAgg::CliConfig>& tapAggCliConfig,
                    const Pelto::Ptr<MvGreEsemEntries>& mvGreEsemEntries);

  const Pelto::Ptr<const TapAgg::CliConfig>& tapAggCliConfig() const { return tapAggCliConfig_; }
  const Pelto::Ptr<MvGreEsemEntries>& mvGreEsemEntries() const { return mvGreEsemEntries_; }

  /// Sets the entry, or deletes it for the value 0.
  void handlePublicStreamOutput(const MvGreEsemKey& esemKey, const MvGreEsemValue& esemValue);

 private:
  void handleInitialized();
  void handleMvGreSwitchIdPortIdEsemSmInput();
  void handleMvGrePolicyIdEsemSmInput();

  const Pelto::Ptr<const TapAgg::CliConfig> tapAggCliConfig_;
  const Pelto::Ptr<MvGreEsemEntries> mvGreEsemEntries_;
  Pelto::Ptr<MvGreSwitchIdPortIdEsemSm> mvGreSwitchIdPortIdEsemSm_;
  Pelto::Ptr<MvGrePolicyIdEsemSm> mvGrePolicyIdEsemSm_;
  /// Until both children are made and watched, their events are not applied.
  bool initialized_ = false;
};

}  // namespace Hardware::Duve::Mivo
