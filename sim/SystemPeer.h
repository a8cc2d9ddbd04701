#pragma once

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Task.h"
#include "sim/Peer.h"

namespace Sim {

/// The rest of a healthy switch: hardware that is ready, the features that its chips support, and the change of TCAM
/// profile that follows when linecards enter or leave TAP mode.
class SystemPeer : public Peer {
 public:
  explicit SystemPeer(Switch& sw);

 private:
  void publishSupportedFeatures(Switch& sw);
  void followTapMode(Switch& sw);

  Pelto::Ptr<Hardware::Duve::Status> status_;
  Ruk::Task profileChange_;
};

}  // namespace Sim
