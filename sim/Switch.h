#pragma once

#include "platform/framework/Assert.h"
#include "platform/framework/EventLoop.h"
#include "sim/AgentProcess.h"
#include "sim/FabricDevice.h"
#include "sim/Inspector.h"
#include "sim/Peer.h"
#include "sim/SwitchConfig.h"

namespace Sim {

inline constexpr const char* duveMivoAgentType = "Hardware::Duve::Mivo::DuveMivoAgent";

/// A simulated switch: an event loop, the state database, the peers, and at times the agent's process.
class Switch {
 public:
  explicit Switch(SwitchConfig config);
  ~Switch();

  /// The hardware it was built with.
  const SwitchConfig& config() const { return config_; }
  Ruk::EventLoop& loop() { return loop_; }
  Vantry::Database& database() { return database_; }
  Inspector& inspector() { return inspector_; }

  /// The entity at `path`, made on first use. A peer makes its `sim/...` entities this way.
  template <class T>
  Pelto::Ptr<T> entity(const Pelto::String& path) {
    return database_.entity<T>(path);
  }

  template <class T>
  void addPeer() {
    peers_.push_back(std::make_shared<T>(*this));
  }

  template <class T>
  T& peer() {
    for (const auto& candidate : peers_) {
      if (auto* found = dynamic_cast<T*>(candidate.get())) {
        return *found;
      }
    }
    Qel::assertionFailed("peer", typeid(T).name());
  }

  /// Creates the agent by its type's name and starts it; an empty name starts a process without one.
  void startAgent(const Pelto::String& agentType = duveMivoAgentType);
  void killAgent();
  /// Null while no agent runs.
  AgentProcess* process() const { return process_.get(); }

  /// Sends the agent a command, settles, and returns what it has answered by then. Throws `Qel::ValueError` for a type
  /// that the agent does not answer.
  Pelto::String command(const Pelto::String& type, const Pelto::String& text);

 private:
  SwitchConfig config_;
  Ruk::EventLoop loop_;
  Vantry::Database database_;
  Inspector inspector_{database_};
  Pelto::Ptr<const ProcessKnobs> processKnobs_ = entity<ProcessKnobs>("sim/process");
  /// The device that each agent process is given.
  Pelto::Ptr<const FabricKnobs> fabricKnobs_ = entity<FabricKnobs>("sim/fabric");
  std::vector<Pelto::Ptr<Peer>> peers_;
  /// The peers hear of each end of the agent's operations, by a kill or the agent's own doing.
  Pelto::Subscription operationsEnded_;
  std::unique_ptr<AgentProcess> process_;
};

}  // namespace Sim
