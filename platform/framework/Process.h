#pragma once

#include <map>

#include "platform/framework/Owner.h"
#include "platform/framework/Singletons.h"

namespace AgentBase {

/// One life of the agent's process: its environment and everything that exists once per process. A restart replaces it,
/// so nothing else in the platform or the plug-in keeps such state in a static.
class Process : public Pelto::Owner {
 public:
  struct Settings {
    /// Set for the life of the process, over the host's own environment.
    std::map<Pelto::String, Pelto::String> env;
    /// Toggles by name; they hold over the toggle files.
    std::map<Pelto::String, bool> toggle;
  };

  explicit Process(Settings settings = {});
  /// Whatever the process subscribed or scheduled must be gone by now.
  ~Process();

  static Process& current();

  const Settings& settings() const { return settings_; }

  /// The process's one `T`, made on first use.
  template <class T>
  Pelto::Ptr<T> instance() {
    return singletons_.get<T>();
  }

 private:
  Settings settings_;
  std::map<Pelto::String, std::optional<Pelto::String>> outerEnv_;
  Pelto::Singletons singletons_;
};

}  // namespace AgentBase
