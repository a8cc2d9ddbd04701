#pragma once

#include "platform/framework/Log.h"
#include "sim/Peer.h"

namespace Sim {

/// `sim/syslog`: what has been logged, oldest first, across restarts of the agent. A scenario may empty it.
struct Syslog : Qel::Entity {
  QEL_ENTITY(Syslog);
  QEL_ATTR(std::vector<Qel::LogMessage>, message);
};

/// The switch's syslog daemon.
class SyslogPeer : public Peer {
 public:
  explicit SyslogPeer(Switch& sw);

 private:
  void handleMessage(const Qel::LogMessage& message);

  Pelto::Ptr<Syslog> syslog_;
  Pelto::Subscription subscription_;
};

}  // namespace Sim
