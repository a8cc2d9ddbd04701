// A plug-in for the host's tests. It copies "echo/config" to "echo/status", answers commands, and on its way out does
// the damage that a kill must hide.

#include <cstdlib>

#include "platform/framework/Assert.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Toggles.h"
#include "platform/statedb/CAgent.h"
#include "platform/statedb/Database.h"

namespace Echo {

using Pelto::String;

struct Words : Qel::Entity {
  QEL_ENTITY(Words);
  QEL_MAP(String, U8, word);
  QEL_ATTR(U32, starts);
  QEL_ATTR(U32, seconds);
  QEL_ATTR(bool, loud);
  QEL_ATTR(String, greeting);
};
QEL_DEFINE(Words);

const Vantry::PathTypes paths{{"echo/config", "Echo::Words"}, {"echo/status", "Echo::Words"}, {"echo/dir", "Qel::Dir"}};

/// Each character of UTF-8 `text` below U+0100 as the byte of that number, as an agent that speaks Latin-1 answers.
String latin1(const String& text) {
  String bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    bytes +=
        static_cast<char>((byte & 0xFE) == 0xC2 && at + 1 < text.size() ? (byte & 3) << 6 | (text[++at] & 0x3F) : byte);
  }
  return bytes;
}

/// "echo" repeats its text, "latin1" too in Latin-1, which is not UTF-8, "flood" answers more than a socket holds,
/// and "hang" never closes its descriptor.
struct Command : Agent::AgentCommandCallback {
  using AgentCommandCallback::AgentCommandCallback;

  void handleCommand(U32 socket, const String& command) override {
    const String type = commandType();
    Agent::writeAnswer(socket, type == "flood" ? String(1 << 20, 'x') : type == "latin1" ? latin1(command) : command);
    if (commandType() != "hang") {
      Agent::closeSocket(socket);
    }
  }
};

class EchoAgent : public AgentBase::CAgent {
  QEL_TYPE(EchoAgent, AgentBase::CAgent);

  using CAgent::CAgent;

  ~EchoAgent() override {
    if (status_) {
      status_->wordDelAll();
      status_->startsIs(0);
    }
  }

 private:
  void doInit() override {
    const auto group = entityManager()->getMountGroup(*this);
    for (const char* path : {"echo/config", "echo/status", "echo/config"}) {
      group->doMount({path, "Echo::Words", "r"});
    }
    group->doClose();
    QEL_ASSERT(!status_, "mounts complete from the event loop");
    for (const char* type : {"echo", "flood", "hang", "latin1"}) {
      cmdRequestDirSm()->agentCommandCallbackIs(std::make_shared<Command>("", type));
    }
  }

  void doMountsComplete(Vantry::MountStatus status, const Pelto::Ptr<Vantry::EntityManager>& manager) override {
    QEL_ASSERT(status == Vantry::mountSuccess_);
    const auto config = manager->getEntity<const Words>("echo/config");
    status_ = manager->getEntity<Words>("echo/status");
    status_->startsIs(status_->starts() + 1);
    status_->loudIs(VeskToggles::getToggleState("Echo.json", "Loud"));
    status_->greetingIs(std::getenv("ECHO_GREETING") ? std::getenv("ECHO_GREETING") : "");

    const auto copy = [this, config](const String& key) {
      if (config->wordHas(key)) {
        status_->wordIs(key, config->word(key));
      } else {
        status_->wordDel(key);
      }
    };
    subscription_ = config->word.onChange(copy);
    for (const String& key : config->word.keys()) {
      copy(key);
    }
    clock_.scheduleTaskDelay(1);
  }

  void tick() {
    status_->secondsIs(status_->seconds() + 1);
    clock_.scheduleTaskDelay(1);
  }

  Pelto::Ptr<Words> status_;
  Pelto::Subscription subscription_;
  Ruk::TimerTask clock_{"clock", [this] { tick(); }};
};
QEL_DEFINE_TYPE(EchoAgent);

}  // namespace Echo
