#include "sim/Inspector.h"

#include <algorithm>
#include <numeric>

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

/// What could be written to an entity can be expected of it, so a spare one is made to take it; and an expectation
/// must be able to fail. `{}` for a directory's child, which may be missing, checks that it is there.
void checkAgainst(const Qel::Entity& entity, const Value& expected, bool isChild = false) {
  Value known = expected;
  if (const auto* directory = dynamic_cast<const Qel::Dir*>(&entity)) {
    for (auto& [key, children] : known.members) {
      // Nothing is known of a child that does not exist yet, unless the expectation names its type.
      std::erase_if(children.members, [&](const Value::Member& child) {
        const auto existing = directory->entityPtr(child.first);
        if (existing) {
          checkAgainst(*existing, child.second, true);
        }
        return !child.second.find(Qel::Impl::typeKey);
      });
    }
  }
  if (const auto spare = entity.type().create(); spare && !known.isNull()) {
    // Before the patch, which would refuse a `{}` that stands for a single value without saying why.
    if (!isChild || !Qel::isEmptyMap(expected)) {
      refuseVacuous(Qel::findVacuous(*spare, expected));
    }
    Qel::patch(*spare, known);
  }
}

Value keysAsReadBy(const Qel::Entity& entity, Value expected) {
  expected = Qel::keysAsRead(entity, std::move(expected));
  // A directory's children are of any type, which only one that exists tells.
  const auto* directory = dynamic_cast<const Qel::Dir*>(&entity);
  for (auto& [key, children] : expected.members) {
    for (auto& [name, child] : children.members) {
      if (const auto existing = directory && key == childrenKey ? directory->entityPtr(name) : nullptr) {
        child = keysAsReadBy(*existing, std::move(child));
      }
    }
  }
  return expected;
}

/// How many characters must be inserted, deleted or replaced to make one text the other.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::size_t> row(to.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

/// Its first `count` parts, or all of it.
std::string_view leadingParts(std::string_view path, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t part = 0; part < count && end != std::string_view::npos; ++part) {
    end = path.find('/', end + (part == 0 ? 0 : 1));
  }
  return path.substr(0, end);
}

}  // namespace

Pelto::String Inspector::nearestPaths(const Pelto::String& path) const {
  constexpr std::size_t shown = 3;
  std::vector<std::pair<std::size_t, Pelto::String>> candidates;
  for (Pelto::String& known : Vantry::PathTypes::below("")) {
    candidates.emplace_back(editDistance(path, known), std::move(known));
  }
  // A view is compared with as many parts of the path as its prefix has.
  for (const auto& [prefix, view] : views_) {
    const auto parts = static_cast<std::size_t>(std::ranges::count(prefix, '/')) + 1;
    candidates.emplace_back(editDistance(leadingParts(path, parts), prefix), prefix + "/...");
  }
  const auto end = candidates.begin() + static_cast<std::ptrdiff_t>(std::min(shown, candidates.size()));
  std::partial_sort(candidates.begin(), end, candidates.end());
  Pelto::String text;
  for (auto candidate = candidates.begin(); candidate != end; ++candidate) {
    text += (text.empty() ? "" : ", ") + candidate->second;
  }
  return text;
}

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
  throw Qel::ValueError(line, Qel::format("unknown path '{}'; the nearest known are {}", Qel::excerpt(path),
                                          nearestPaths(Qel::excerpt(path))));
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

void Inspector::checkPatch(const Pelto::String& path, const Value& change) const {
  if (const auto check = checks_.find(path); check != checks_.end()) {
    check->second(change);
  }
}

void Inspector::checkExpectation(const Pelto::String& path, const Value& expected) {
  const auto [view, entity, rest] = resolve(path, expected.line);
  view ? view->checkExpectation(rest, expected) : checkAgainst(*entity, throughDirectory(rest, expected));
}

Value Inspector::keysAsRead(const Pelto::String& path, Value expected) {
  const auto [view, entity, rest] = resolve(path, expected.line);
  if (view) {
    return view->keysAsRead(rest, std::move(expected));
  }
  const auto child = rest.empty() ? entity : static_cast<const Qel::Dir&>(*entity).entityPtr(rest);
  return child ? keysAsReadBy(*child, std::move(expected)) : expected;
}

}  // namespace Sim
