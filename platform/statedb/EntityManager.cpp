#include "platform/statedb/EntityManager.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/statedb/Database.h"

QEL_TRACE_FACILITY("Vantry");

namespace Vantry {

MountGroup::MountGroup(EntityManager& entityManager, Mounter& mounter)
    : entityManager_(entityManager), mounter_(mounter), completion_("MountGroup", [this] { complete(); }) {}

void MountGroup::doMount(Mount mount) {
  QEL_ASSERT(!closed_, mount.path);
  mounts_.push_back(std::move(mount));
}

void MountGroup::doClose() {
  closed_ = true;
  completion_.scheduleTask();
}

void MountGroup::complete() {
  MountStatus status = mountSuccess_;
  for (const Mount& mount : mounts_) {
    if (!entityManager_.mount(mount)) {
      TRACE(0, "Cannot mount {} as {}", mount.path, mount.typeName);
      status = mountFailure_;
    }
  }
  mounter_.doMountsComplete(status, Pelto::hold(&entityManager_));
}

Pelto::Ptr<MountGroup> EntityManager::getMountGroup(Mounter& mounter) {
  auto& group = groups_[&mounter];
  if (!group) {
    group = std::make_shared<MountGroup>(*this, mounter);
  }
  return group;
}

Pelto::Ptr<Qel::Entity> EntityManager::find(const Pelto::String& path) const {
  const auto entry = entities_.find(path);
  return entry == entities_.end() ? nullptr : entry->second;
}

bool EntityManager::mount(const Mount& mount) {
  const Qel::Type* type = Qel::Type::find(mount.typeName);
  const auto entity = type ? database_.entityIs(mount.path, *type) : nullptr;
  if (!entity || &entity->type() != type) {
    return false;
  }
  entities_[mount.path] = entity;
  return true;
}

}  // namespace Vantry
