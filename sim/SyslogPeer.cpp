/*
 * Appends each message that the process logs, whoever logs it, to the `sim/syslog` entity.
 */
#include "sim/SyslogPeer.h"

#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {

QEL_DEFINE(Syslog);

SyslogPeer::SyslogPeer(Switch& sw)
    : syslog_(sw.entity<Syslog>("sim/syslog")),
      subscription_(Qel::syslog().onEvent([this](const Qel::LogMessage& message) { handleMessage(message); })) {}

void SyslogPeer::handleMessage(const Qel::LogMessage& message) {
  // A copy is extended and then written back whole through the setter.
  auto messages = syslog_->message();
  messages.push_back(message);
  syslog_->messageIs(std::move(messages));
}

}  // namespace Sim
