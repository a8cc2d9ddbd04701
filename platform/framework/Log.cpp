#include "platform/framework/Log.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/framework/EventLoop.h"
#include "platform/framework/Process.h"

namespace Qel {
namespace {

/// When each handle last logged each key, as far back as its interval reaches.
struct RateLimits {
  std::map<std::pair<const LogHandle*, std::vector<String>>, std::deque<Seconds>> recent;
};

bool okToLog(const LogHandle& handle, std::vector<String> key) {
  if (handle.interval <= 0) {
    return true;
  }
  key.resize(std::min<std::size_t>(key.size(), handle.rateLimitArgsMask));
  auto& times = AgentBase::Process::current().instance<RateLimits>()->recent[{&handle, std::move(key)}];
  const Seconds now = System::currentTime();
  std::erase_if(times, [&](Seconds time) { return now - time >= handle.interval; });
  if (static_cast<double>(times.size()) >= handle.burst) {
    return false;
  }
  times.push_back(now);
  return true;
}

String expand(std::string_view format, const std::vector<String>& args) {
  String text;
  auto arg = args.begin();
  while (!format.empty()) {
    const bool placeholder = arg != args.end() && (format.starts_with("%s") || format.starts_with("%d"));
    text += placeholder ? std::string_view(*arg++) : format.substr(0, 1);
    format.remove_prefix(placeholder ? 2 : 1);
  }
  return text;
}

}  // namespace

// Nothing that a cancelled owner does while it is taken down reaches the log, as nothing of a killed process does.
void LogHandle::log(const std::vector<String>& args) const {
  const Pelto::Owner* running = Pelto::Owner::running();
  if (!AgentBase::Process::current().cancelled() && !(running && running->cancelled()) && okToLog(*this, args)) {
    syslog().raise({descriptor.name, descriptor.severity, expand(descriptor.format, args)});
  }
}

const Pelto::Signal<LogMessage>& syslog() {
  static const Pelto::Signal<LogMessage> signal;
  return signal;
}

}  // namespace Qel
