#pragma once

#include <optional>
#include <string_view>

#include "DuveMivo/chip/ReadConfig.h"
#include "platform/entities/Mirroring.h"

namespace Hardware::Duve {
struct DuveLagInternalLagConfig;
}

namespace Hardware::Duve::Mivo {

/// Answers "mirroring": a row for each mirrored source and direction, with where the chip sends the copies and how
/// often, or why they go nowhere when the switch cannot replicate its session's copies. Each source is followed
/// through the tables of its own core. The creator issues `readRxPortMirrorInfo`, `readTxPortMirrorInfo`,
/// `readTxMirrorProfileMapping` and `readActionCmdSnifInfo`.
class MirroringReadConfig : public ReadConfig {
 public:
  MirroringReadConfig(Inputs inputs, Pelto::Ptr<const Mirroring::Config> mirroringHwConfig,
                      Pelto::Ptr<const DuveLagInternalLagConfig> duveLagInternalLagConfig);

  void readRxPortMirrorInfo(const Ring& ring);

 private:
  void deliver() override;
  void showPortSources();
  void showAclSources(const Mirroring::Session& session) const;
  OnCore sniffProfileOf(U8 core, U32 mirrorCode) const;
  void showSourcePortAclInfo(Vorin::IntfId srcIntf, OnCore mirrorProfile, Mirroring::Direction direction) const;
  void showSourcePortInfo(Vorin::IntfId srcIntf, OnCore mirrorProfile, std::string_view label) const;
  void showLagDestination(Vorin::IntfId srcIntf, const ActionCmdMirrorInfo& command, std::string_view label) const;
  void showPortDestination(Vorin::IntfId srcIntf, const ActionCmdMirrorInfo& command, std::string_view label) const;
  void showPortRow(Vorin::IntfId srcIntf, std::string_view destination, std::string_view label, U32 prob) const;
  /// Why the copies of a session with several targets go nowhere, if that is why.
  std::optional<std::string_view> lackedRecircPort(SnifProfile profile) const;

  Pelto::Ptr<const Mirroring::Config> mirroringHwConfig_;
  Pelto::Ptr<const DuveLagInternalLagConfig> duveLagInternalLagConfig_;
};

}  // namespace Hardware::Duve::Mivo
