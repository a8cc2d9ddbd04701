#include "sim/Inspector.h"

#include "platform/framework/Dir.h"
#include "platform/framework/Reflection.h"

namespace Sim {
namespace {

using Qel::Value;

const Pelto::String childrenKey = "entityPtr";

/// `change` as a change of the directory that holds `child`; itself if there is no child.
Value throughDirectory(const Pelto::String& child, const Value& change) {
  return child.empty() ? change : Value::map({{childrenKey, Value::map({{child, change}})}});
}

/// What could be written to an entity can be expected of it, so a spare one is made to take it.
void checkAgainst(const Qel::Entity& entity, Value expected) {
  if (const auto* directory = dynamic_cast<const Qel::Dir*>(&entity)) {
    for (auto& [key, children] : expected.members) {
      // Nothing is known of a child that does not exist yet, unless the expectation names its type.
      std::erase_if(children.members, [&](const Value::Member& child) {
        const auto existing = directory->entityPtr(child.first);
        if (existing) {
          checkAgainst(*existing, child.second);
        }
        return !child.second.find(Qel::Impl::typeKey);
      });
    }
  }
  if (const auto spare = entity.type().create(); spare && !expected.isNull()) {
    Qel::patch(*spare, expected);
  }
}

}  // namespace

Inspector::Target Inspector::resolve(const Pelto::String& path, int line) {
  if (auto entity = database_.entity(path)) {
    return {.entity = std::move(entity)};
  }
  for (const auto& [prefix, view] : views_) {
    if (path.starts_with(prefix + "/")) {
      return {.view = view, .rest = path.substr(prefix.size() + 1)};
    }
  }
  if (const auto slash = path.rfind('/'); slash != Pelto::String::npos && slash + 1 < path.size()) {
    if (auto directory = std::dynamic_pointer_cast<Qel::Dir>(database_.entity(path.substr(0, slash)))) {
      return {.entity = std::move(directory), .rest = path.substr(slash + 1)};
    }
  }
  throw Qel::ValueError(line, Qel::format("unknown path '{}'", path));
}

Value Inspector::read(const Pelto::String& path) {
  if (const auto refresher = refreshers_.find(path); refresher != refreshers_.end()) {
    refresher->second();
  }
  const auto [view, entity, rest] = resolve(path, 0);
  if (view) {
    return view->read(rest);
  }
  return rest.empty() ? Qel::read(*entity) : Qel::Impl::readValue(static_cast<Qel::Dir&>(*entity).entityPtr(rest));
}

void Inspector::patch(const Pelto::String& path, const Value& change) {
  const auto [view, entity, rest] = resolve(path, change.line);
  view ? view->patch(rest, change) : Qel::patch(*entity, throughDirectory(rest, change));
}

void Inspector::checkExpectation(const Pelto::String& path, const Value& expected) {
  const auto [view, entity, rest] = resolve(path, expected.line);
  view ? view->checkExpectation(rest, expected) : checkAgainst(*entity, throughDirectory(rest, expected));
}

}  // namespace Sim
