#include "platform/framework/Entity.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>

#include "platform/framework/Assert.h"

namespace Qel {
namespace {

std::map<String, const Type*, std::less<>>& types() {
  static std::map<String, const Type*, std::less<>> all;
  return all;
}

String qualifiedName(const std::type_info& info) {
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, nullptr),
                                                         &std::free);
  return name.get();
}

const Type entityType(typeid(Entity), __FILE__, [](const String& name) { return std::make_shared<Entity>(name); });

}  // namespace

Type::Type(const std::type_info& info, std::string_view sourceFile, Factory factory)
    : name_(qualifiedName(info)), module_(std::filesystem::path(sourceFile).stem()), factory_(factory) {
  const auto [entry, isNew] = types().emplace(name_, this);
  QEL_ASSERT(isNew, name_ << " is defined in both " << entry->second->module() << " and " << module_);
}

const Type* Type::find(std::string_view name) {
  const auto entry = types().find(name);
  return entry == types().end() ? nullptr : entry->second;
}

Entity::~Entity() = default;

const Type& Entity::type() const { return entityType; }

}  // namespace Qel
