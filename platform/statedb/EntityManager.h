#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/Task.h"

namespace Vantry {

class Database;
class EntityManager;

enum MountStatus : U8 { mountSuccess_, mountFailure_ };

struct Mount {
  Pelto::String path;
  Pelto::String typeName;
  /// Recorded, not enforced.
  Pelto::String mode;
};

/// Whoever waits for a group of mounts.
class Mounter {
 public:
  virtual void doMountsComplete(MountStatus mountStatus, const Pelto::Ptr<EntityManager>& entityManager) = 0;

 protected:
  ~Mounter() = default;
};

/// Mount requests that complete together, from the event loop, after the group is closed.
class MountGroup {
 public:
  MountGroup(EntityManager& entityManager, Mounter& mounter);

  /// A path may be requested more than once.
  void doMount(Mount mount);
  /// Ends the requests. A local database answers at once, so there is no blocking and no time-out to choose.
  void doClose();

  /// In the order of request.
  const std::vector<Mount>& mounts() const { return mounts_; }

 private:
  void complete();

  EntityManager& entityManager_;
  Mounter& mounter_;
  std::vector<Mount> mounts_;
  bool closed_ = false;
  Ruk::Task completion_;
};

/// An agent's view of the state database: what it has mounted, and its local entities.
class EntityManager : public Pelto::Node {
 public:
  explicit EntityManager(Database& database) : database_(database) {}

  Database& database() const { return database_; }

  /// The mounter's one group.
  Pelto::Ptr<MountGroup> getMountGroup(Mounter& mounter);

  /// Null if nothing is mounted or local at `path`, or if it is no `T`.
  template <class T = Qel::Entity>
  Pelto::Ptr<T> getEntity(const Pelto::String& path) const {
    return std::dynamic_pointer_cast<T>(find(path));
  }

  void localEntityIs(const Pelto::String& path, Pelto::Ptr<Qel::Entity> entity) { entities_[path] = std::move(entity); }

 private:
  friend class MountGroup;

  Pelto::Ptr<Qel::Entity> find(const Pelto::String& path) const;
  /// Makes the entity if the database has none. Fails for an unknown type, or an entity of another.
  bool mount(const Mount& mount);

  Database& database_;
  std::map<const Mounter*, Pelto::Ptr<MountGroup>> groups_;
  std::map<Pelto::String, Pelto::Ptr<Qel::Entity>> entities_;
};

}  // namespace Vantry
