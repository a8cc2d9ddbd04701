#pragma once

#include "DuveMivo/chip/ReadConfig.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {

/// Reads a FAP's IRE interface base addresses into `ireCtxtMapInfo`. It answers nobody and has no buffer.
class IreIntfBaseAddrReadConfig : public ReadConfig {
 public:
  IreIntfBaseAddrReadConfig(Inputs inputs, Pelto::Ptr<IreCtxtMapInfo> ireCtxtMapInfo)
      : ReadConfig(std::move(inputs), {CmdType::readIreIntfBaseAddrConfig}, Purpose::storeResult),
        ireCtxtMapInfo_(std::move(ireCtxtMapInfo)) {}

  /// Not for a Jericho3 chip, which has no such register.
  void readIreIntfBaseAddrConfig(const Ring& ring) {
    issued_ = issue(ring, [](SchanAccel::SchanCmds& batch, const ReadRequest& request) {
      batch.cmdEnq(ireIntfBaseAddrConfigReadCmdFactory(request));
    });
  }

 private:
  // The chip read for may have left while the coprocessor held the read, and another type taken its FAP id: its
  // image, laid out as the other type lays it, says nothing of the chip now there, whose own read follows.
  void deliver() override {
    if (!issued_) {
      return;
    }
    const auto revision = duveStatus().fapRevision.get(fapId());
    if (!revision || revision->chipType() != chipType()) {
      TRACE(0, "IreIntfBaseAddrReadConfig fap {} is no longer of the chip type read for", fapId());
      return;
    }
    ireCtxtMapInfo_->intfBaseAddrMapIs(fapId(), ireIntfBaseAddrInfo());
  }

  Pelto::Ptr<IreCtxtMapInfo> ireCtxtMapInfo_;
  bool issued_ = false;
};

}  // namespace Hardware::Duve::Mivo
