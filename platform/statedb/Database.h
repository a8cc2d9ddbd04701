#pragma once

#include <initializer_list>

#include "platform/framework/Entity.h"
#include "platform/framework/Singletons.h"

namespace Vantry {

/// Tells the database, when its library loads, the type of the entity at each of some paths.
struct PathTypes {
  struct Row {
    const char* path;
    const char* typeName;
  };

  PathTypes(std::initializer_list<Row> rows);

  /// The known paths that begin with `prefix`.
  static std::vector<Pelto::String> below(std::string_view prefix);
};

/// The switch's state database: entities by path. It outlives every agent process.
class Database {
 public:
  /// It is the current database for as long as it lives.
  Database();
  Database(const Database&) = delete;
  ~Database();

  static Database& current();

  /// The entity at `path`, made on first use; null for an unknown path.
  Pelto::Ptr<Qel::Entity> entity(const Pelto::String& path);

  /// The `T` at `path`, made if there is none. An entity of another type there is fatal.
  template <class T>
  Pelto::Ptr<T> entity(const Pelto::String& path) {
    auto result = std::dynamic_pointer_cast<T>(entityIs(path, T::qelType));
    if (!result) {
      wrongType(path, T::qelType);
    }
    return result;
  }

  /// The entity at `path`, made as a `type` if the path is unknown.
  Pelto::Ptr<Qel::Entity> entityIs(const Pelto::String& path, const Qel::Type& type);

  /// The entities made so far.
  std::vector<const Qel::Entity*> entities() const;

  /// The switch's one `T`: a service interface, through which the platform and a peer meet outside any entity.
  template <class T>
  Pelto::Ptr<T> service() {
    return services_.get<T>();
  }

 private:
  [[noreturn]] void wrongType(const Pelto::String& path, const Qel::Type& wanted);

  std::map<Pelto::String, Pelto::Ptr<Qel::Entity>> entities_;
  Pelto::Singletons services_;
};

namespace QelUtils {

/// Sends the changes that are buffered for other processes now, and answers how many went. Here every change is
/// delivered as it is made, so none are ever buffered.
inline U32 flushAttrLogConnections() { return 0; }

}  // namespace QelUtils

}  // namespace Vantry
