#include "platform/framework/Reflection.h"

#include "platform/framework/Assert.h"

namespace Qel {
namespace {

std::optional<AttributeRef> findAttribute(const Entity& entity, std::string_view name) {
  std::optional<AttributeRef> found;
  entity.visitAttributes([&](const AttributeRef& attribute) {
    if (attribute.name == name) {
      found.emplace(attribute);
    }
  });
  return found;
}

}  // namespace

Value read(const Entity& entity) {
  Value result = Value::map();
  entity.visitAttributes([&](const AttributeRef& attribute) { result.add(String(attribute.name), attribute.read()); });
  return result;
}

void patch(Entity& entity, const Value& change) {
  for (const auto& [name, value] : change.asMap()) {
    if (name == Impl::typeKey) {
      continue;
    }
    const auto found = findAttribute(entity, name);
    if (!found) {
      value.reject(Qel::format("{} has no attribute '{}'", entity.type().name(), excerpt(name)));
    }
    // The visit is a const one, but the entity is the caller's to change.
    auto& attribute = const_cast<Attribute&>(found->attribute);
    if (!value.isNull()) {
      found->ops.patch(attribute, value);
    } else if (const auto fresh = entity.type().create()) {
      found->ops.reset(attribute, findAttribute(*fresh, name)->attribute);
    } else {
      value.reject(Qel::format("{} has no defaults to restore", entity.type().name()));
    }
  }
}

const Value* findVacuous(const Entity& entity, const Value& expected) {
  if (isEmptyMap(expected)) {
    return &expected;
  }
  const Value* vacuous = nullptr;
  for (auto member = expected.members.begin(); !vacuous && member != expected.members.end(); ++member) {
    if (const auto found = member->first != Impl::typeKey ? findAttribute(entity, member->first) : std::nullopt) {
      vacuous = found->ops.findVacuous(member->second);
    }
  }
  return vacuous;
}

Value keysAsRead(const Entity& entity, Value expected) {
  for (auto& [name, member] : expected.members) {
    if (const auto found = name != Impl::typeKey ? findAttribute(entity, name) : std::nullopt) {
      member = found->ops.keysAsRead(std::move(member));
    }
  }
  return expected;
}

const std::pmr::set<const Attribute*>* Attribute::frozen_ = nullptr;

bool Attribute::isFrozen() const { return frozen_->contains(this); }

Freeze::Freeze(const std::vector<const Entity*>& roots) {
  QEL_ASSERT(!Attribute::frozen_);
  for (const Entity* root : roots) {
    add(*root);
  }
  Attribute::frozen_ = &attributes_;
}

Freeze::~Freeze() { Attribute::frozen_ = nullptr; }

void Freeze::add(const Entity& entity) {
  entity.visitAttributes([this](const AttributeRef& attribute) {
    if (attributes_.insert(&attribute.attribute).second) {
      attribute.ops.visitChildren(attribute.attribute, [this](const Entity& child) { add(child); });
    }
  });
}

namespace Impl {

Value readChild(const Entity* child, bool withType) {
  if (!child) {
    return {};
  }
  Value result = read(*child);
  if (withType) {
    result.members.emplace(result.members.begin(), String(typeKey), Value::text(child->type().name()));
  }
  return result;
}

const Type* requestedType(const Entity* child, const Value& change) {
  const Value* name = change.find(typeKey);
  if (!name) {
    return nullptr;
  }
  const Type* type = Type::find(name->asText());
  if (!type) {
    name->reject(Qel::format("unknown type '{}'", excerpt(name->scalar)));
  }
  return child && &child->type() == type ? nullptr : type;
}

Value Access<SlotBase>::read(const SlotBase& slot) { return slot.filled() ? Value::boolean(true) : Value(); }

void Access<SlotBase>::patch(SlotBase&, const Value& change) { change.reject("this attribute can only be read"); }

}  // namespace Impl
}  // namespace Qel
