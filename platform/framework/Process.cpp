/*
 * Makes one process current and lays its settings over the host's environment, then undoes both at
 * its end. Each variable's outer value is saved before it is overwritten, and an empty optional
 * marks one that was unset, to be unset again.
 */
#include "platform/framework/Process.h"

#include <cstdlib>

#include "platform/framework/Assert.h"

namespace AgentBase {
namespace {

Process* currentProcess = nullptr;

}  // namespace

Process::Process(Settings settings) : settings_(std::move(settings)) {
  QEL_ASSERT(!currentProcess, "one agent process at a time");
  currentProcess = this;
  for (const auto& [name, value] : settings_.env) {
    const char* outer = std::getenv(name.c_str());
    outerEnv_[name] = outer ? std::optional<Pelto::String>(outer) : std::nullopt;
    setenv(name.c_str(), value.c_str(), 1);
  }
}

Process::~Process() {
  // Singletons go before the count, as claims they hold would fail it; `current()` still answers
  // while they are destroyed.
  singletons_.clear();
  QEL_ASSERT(claimCount() == 0, claimCount()
                                    << " subscriptions, tasks or timers outlive the agent: a reference cycle, or "
                                       "something made for the switch while the agent's code was running");
  for (const auto& [name, value] : outerEnv_) {
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  currentProcess = nullptr;
}

Process& Process::current() {
  QEL_ASSERT(currentProcess, "no agent process is running");
  return *currentProcess;
}

}  // namespace AgentBase
