#pragma once

#include <functional>
#include <string_view>
#include <typeinfo>

#include "platform/framework/Attribute.h"
#include "platform/framework/Format.h"

namespace Qel {

class Entity;
struct AttributeRef;
struct Reflector;

/// A registered entity type. Each source file that defines types is a type module, registered when its library loads.
class Type {
 public:
  using Factory = Pelto::Ptr<Entity> (*)(const String& name);

  Type(const std::type_info& info, std::string_view sourceFile, Factory factory);
  Type(const Type&) = delete;

  /// By qualified name; null if no loaded library defines it.
  static const Type* find(std::string_view name);

  const String& name() const { return name_; }
  const String& module() const { return module_; }

  /// A new entity; null if the type takes more than a name to make.
  Pelto::Ptr<Entity> create(const String& name = {}) const { return factory_(name); }

 private:
  String name_;
  String module_;
  Factory factory_;
};

/// A named object with attributes (Attribute.h). Any class may have attributes; reflection sees those of an entity that
/// opens with `QEL_ENTITY` or `QEL_TYPE` and is defined in its .cpp (Reflection.h):
///
///   struct Destination : Qel::Entity {          // Destination.h
///     QEL_ENTITY(Destination);
///     QEL_ATTR(U32, versionNum);
///   };
///   QEL_DEFINE(Destination);                    // Destination.cpp
class Entity : public Pelto::Node {
 public:
  using Visitor = std::function<void(const AttributeRef&)>;

  explicit Entity(String name = {}) : name_(std::move(name)) {}
  ~Entity() override;

  /// An entry of a collection keyed by strings is named by its key.
  const String& name() const { return name_; }
  void entityNameIs(const String& name) { name_ = name; }

  virtual const Type& type() const;

  /// Shows the visitor every attribute, in the order of declaration, a base's first.
  virtual void visitAttributes(const Visitor&) const {}

 private:
  String name_;
};

template <class Base = Entity>
using BaseOrEntity = Base;

}  // namespace Qel

/// Opens an entity class with a constructor of its own. A second argument names a base other than `Qel::Entity`.
#define QEL_TYPE(T, ...)                            \
 public:                                            \
  friend struct ::Qel::Reflector;                   \
  using QelBase = ::Qel::BaseOrEntity<__VA_ARGS__>; \
  static constexpr int qelFirstLine = __LINE__;     \
  static const ::Qel::Type qelType;                 \
  void qelReflect() const; /* hides the base's */   \
  const ::Qel::Type& type() const override;         \
  void visitAttributes(const ::Qel::Entity::Visitor&) const override

/// Opens an entity class that is only data.
#define QEL_ENTITY(T, ...)                   \
  QEL_TYPE(T, __VA_ARGS__);                  \
  explicit T(::Qel::String entityName = {}); \
  ~T() override
