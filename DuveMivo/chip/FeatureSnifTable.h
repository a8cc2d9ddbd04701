#pragma once

#include "DuveMivo/chip/MivoActionCmdTypes.h"
#include "platform/duve/SharedHwTable.h"

namespace Hardware::Duve::Mivo {

/// One feature's share of a sniff table, whose entries it fills from that feature's action commands.
template <class SharedTable, class ActionCmds>
class FeatureSnifTable : public SharedTable {
 public:
  FeatureSnifTable(Pelto::String name, AppId appId, Pelto::Ptr<const Status> duveStatus,
                   Pelto::Ptr<const ActionCmds> actionCmds)
      : SharedTable(std::move(name), appId, std::move(duveStatus)), actionCmds_(std::move(actionCmds)) {}

  const Pelto::Ptr<const ActionCmds>& actionCmds() const { return actionCmds_; }

 protected:
  /// The command for an entry; the default command if the feature has none for it.
  auto actionCmd([[maybe_unused]] const SnifActionIndex& index) const {
    if constexpr (std::is_same_v<ActionCmds, MirrorActionCmds>) {
      return actionCmds_->actionCmd(index.snifProfile);
    } else if constexpr (std::is_same_v<ActionCmds, SflowActionCmds>) {
      return actionCmds_->actionCmd({index.fapmask, index.snifProfile});
    } else {
      return actionCmds_->actionCmd();
    }
  }

 private:
  const Pelto::Ptr<const ActionCmds> actionCmds_;
};

}  // namespace Hardware::Duve::Mivo
