/*
 * Answers a toggle from the process's settings, else from the answers the process remembers, else
 * from a JSON file or the caller's default. Only an answer from the last step is remembered, so
 * each file and name pair is read once per process.
 */
#include "platform/framework/Toggles.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/framework/Process.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("VeskToggles");

namespace VeskToggles {
namespace {

struct KnownToggles {
  std::map<std::pair<Pelto::String, Pelto::String>, bool> state;
};

std::optional<bool> readToggle(const Pelto::String& file, const Pelto::String& name) {
  const char* directory = std::getenv("VESK_TOGGLE_DIR");
  const auto path = std::filesystem::path(directory ? directory : "/etc/vesk/toggles") / file;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    TRACE(1, "No toggle file {}: {} keeps its default", path.string(), name);
    return std::nullopt;
  }
  const auto toggles = nlohmann::json::parse(std::ifstream(path), nullptr, false);
  // A failed parse gives a discarded value, not an exception. `find` on that or another non-object
  // returns `end()`, so the shape can be checked afterwards.
  const auto toggle = toggles.find(name);
  if (!toggles.is_object() || (toggle != toggles.end() && !toggle->is_boolean())) {
    TRACE(0, "Malformed toggle file {}: {} keeps its default", path.string(), name);
    return std::nullopt;
  }
  return toggle == toggles.end() ? std::nullopt : std::optional(toggle->get<bool>());
}

}  // namespace

bool getToggleState(const Pelto::String& file, const Pelto::String& name, bool byDefault) {
  auto& process = AgentBase::Process::current();
  // A setting wins even over a remembered answer.
  if (const auto set = process.settings().toggle.find(name); set != process.settings().toggle.end()) {
    return set->second;
  }
  auto [known, isNew] = process.instance<KnownToggles>()->state.try_emplace({file, name});
  if (isNew) {
    // The default is remembered too: a later call with another `byDefault` still gets this answer.
    known->second = readToggle(file, name).value_or(byDefault);
  }
  return known->second;
}

}  // namespace VeskToggles
