#include "platform/statedb/Database.h"

#include "platform/framework/Assert.h"

namespace Vantry {
namespace {

Database* currentDatabase = nullptr;

std::map<Pelto::String, Pelto::String>& pathTypes() {
  static std::map<Pelto::String, Pelto::String> typeNames;
  return typeNames;
}

}  // namespace

PathTypes::PathTypes(std::initializer_list<Row> rows) {
  for (const auto& [path, typeName] : rows) {
    const bool isNew = pathTypes().emplace(path, typeName).second;
    QEL_ASSERT(isNew, path);
  }
}

std::vector<Pelto::String> PathTypes::below(std::string_view prefix) {
  std::vector<Pelto::String> paths;
  for (const auto& [path, typeName] : pathTypes()) {
    if (path.starts_with(prefix)) {
      paths.push_back(path);
    }
  }
  return paths;
}

Database::Database() {
  QEL_ASSERT(!currentDatabase, "one state database at a time");
  currentDatabase = this;
}

Database::~Database() {
  services_.clear();
  currentDatabase = nullptr;
}

Database& Database::current() {
  QEL_ASSERT(currentDatabase, "no state database exists");
  return *currentDatabase;
}

Pelto::Ptr<Qel::Entity> Database::entity(const Pelto::String& path) {
  if (const auto existing = entities_.find(path); existing != entities_.end()) {
    return existing->second;
  }
  const auto row = pathTypes().find(path);
  if (row == pathTypes().end()) {
    return nullptr;
  }
  const Qel::Type* type = Qel::Type::find(row->second);
  QEL_ASSERT(type, row->second << " is not defined");
  return entities_[path] = type->create(path);
}

Pelto::Ptr<Qel::Entity> Database::entityIs(const Pelto::String& path, const Qel::Type& type) {
  auto result = entity(path);
  if (!result && (result = type.create(path))) {
    entities_[path] = result;
  }
  return result;
}

std::vector<const Qel::Entity*> Database::entities() const {
  std::vector<const Qel::Entity*> result;
  for (const auto& [path, entity] : entities_) {
    result.push_back(entity.get());
  }
  return result;
}

void Database::wrongType(const Pelto::String& path, const Qel::Type& wanted) {
  Qel::assertionFailed("entity", Qel::format("{} holds no {}", path, wanted.name()));
}

}  // namespace Vantry
