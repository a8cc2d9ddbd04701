#pragma once

#include "DuveMivo/chip/ReadConfig.h"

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
  void deliver() override {
    if (issued_) {
      ireCtxtMapInfo_->intfBaseAddrMapIs(fapId(), ireIntfBaseAddrInfo());
    }
  }

  Pelto::Ptr<IreCtxtMapInfo> ireCtxtMapInfo_;
  bool issued_ = false;
};

}  // namespace Hardware::Duve::Mivo
