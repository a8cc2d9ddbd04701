/*
 * Keeps one multicast component per key of member ports, identity tag and dot1q strip, and hands
 * the same one to callers that ask for the same key. A request searches the active map, then the
 * garbage map, and takes a new id from the allocator only when both miss. Release moves a
 * component from active to garbage, where a later request can revive it; its id stays taken until
 * deleteComponent frees it. The action sets at the end stand apart from this: they hold settings
 * and members by name, and can be compared and deep-copied.
 */
#include "DuveMivo/multicast/GroupComponent.h"

#include <stdexcept>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("GroupComponent");

namespace Hardware::Duve::Mivo {

McastComponent::McastComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd,
                               DuveMivoMcastSm* mcastSm)
    : componentId_(componentId), smcd_(std::move(smcd)), mcastSm_(mcastSm), memberPort_(intfIdListFactory()) {}

// A virtual call in a destructor stops at the class being destroyed, so the call names its class,
// and a derived class has to clean up in its own destructor.
McastComponent::~McastComponent() { McastComponent::doCleanup(); }

const Pelto::Ptr<IntfIdList>& McastComponent::memberPortIs() {
  if (!memberPort_) {
    memberPort_ = intfIdListFactory();
  }
  return memberPort_;
}

void McastComponent::doCleanup() { TRACE(4, "McastComponent::doCleanup()"); }

// The constructor has already made the list, so this matters only after memberPortDel has dropped
// it.
void McastComponent::handleInitialized() { memberPortIs(); }

bool McastComponent::keyEqual(const IntfIdList& memberList, Bridging::IdentityTuple idTag,
                              Bridging::Dot1qStrip dot1qStrip) const {
  // The member lists are compared last, and only if tag and strip match. The list must exist by
  // then, because isEqual asserts on a null one, which memberPortDel leaves behind.
  return idTag == this->idTag() && dot1qStrip == this->dot1qStrip() && memberList.isEqual(memberPort_.get());
}

bool McastComponent::componentIncludesMemberPort(const Pelto::String& groupName, Vorin::IntfId intfId) const {
  TRACE(4, "McastComponent::componentIncludesMemberPort groupName: {} intfId: {}", groupName, intfId);
  return memberPort_ && memberPort_->intf.has(intfId);
}

U16 McastComponent::numMemberPorts() const { return memberPort_ ? static_cast<U16>(memberPort_->intf.size()) : 0; }

McastComponentId ComponentIdAllocator::alloc() {
  TRACE(4, "ComponentIdAllocator::alloc()");
  // The search starts at 0 each time, so a freed low id is reused first: with 0 to 4 taken the
  // answer is 5, but once 2 is freed it is 2.
  const std::optional<U32> id = freeCompId_->findSet(0);
  if (!id) {
    return McastComponentId();
  }
  freeCompId_->bitIs(*id, false);
  return McastComponentId(*id);
}

void ComponentIdAllocator::free(McastComponentId cId) {
  TRACE(4, "ComponentIdAllocator::free( cId: {})", cId);
  // The range check comes first because the null id 65535 lies outside the bitmap of 0 to 65533,
  // and its bit must not be read.
  if (freeCompId_->contains(cId.value()) && !freeCompId_->bit(cId.value())) {
    freeCompId_->bitIs(cId.value(), true);
  }
}

void ComponentIdAllocator::forceAllocId(McastComponentId cId) {
  TRACE(4, "ComponentIdAllocator::forceAllocId( cId: {})", cId);
  QEL_ASSERT_AS(freeCompId_->bit(cId.value()), "freeCompId()->isBitSet( cId.value() )");
  freeCompId_->bitIs(cId.value(), false);
}

void ComponentIdAllocator::handleInitialized() {
  // Building the bitmap again would mark ids in use as free, so a second call leaves it alone.
  if (!freeCompId_) {
    freeCompId_.emplace(0, idCount, true);
  }
}

ComponentManager::ComponentManager(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<TapAggHelperStatus> helperStatus,
                                   DuveMivoMcastSm* mcastSm)
    : smcd_(std::move(smcd)), helperStatus_(std::move(helperStatus)), mcastSm_(mcastSm) {
  // An override in a derived class cannot run during this constructor, so a derived manager with
  // its own setup must call it from its own constructor.
  ComponentManager::handleInitialized();
}

ComponentManager::~ComponentManager() = default;

void ComponentManager::handleInitialized() {
  TRACE(0, "ComponentManager::handleInitialized");
  QEL_ASSERT(smcd() && smcd()->helperStatus());
  if (!compIdAlloc_) {
    compIdAlloc_ = std::make_shared<ComponentIdAllocator>();
  }
}

Pelto::Ptr<McastComponent> ComponentManager::find(const Components& map, McastComponentId id) {
  const auto entry = map.find(id);
  return entry == map.end() ? nullptr : entry->second;
}

void ComponentManager::insert(Components& map, const Pelto::Ptr<McastComponent>& comp) {
  if (!comp) {
    throw std::invalid_argument("component must not be null");
  }
  // The map key is read from the component itself, so the two cannot disagree.
  map.insert_or_assign(comp->componentId(), comp);
}

Pelto::Ptr<McastComponent> ComponentManager::remove(Components& map, McastComponentId id) {
  // Extracting hands the map's reference to the caller. A caller that ignores the answer drops it
  // at once, which destroys the component if nobody else holds it.
  auto removed = map.extract(id);
  return removed ? std::move(removed.mapped()) : nullptr;
}

Pelto::Ptr<McastComponent> ComponentManager::compKeyToComponent(const IntfIdList& memberList,
                                                                Bridging::IdentityTuple idTag,
                                                                Bridging::Dot1qStrip dot1qStrip) const {
  TRACE(9, "ComponentManager::compKeyToComponent()");
  // The maps are ordered by id, not by key, so a lookup compares the components one by one and its
  // cost grows with their number.
  for (const Components* map : {&component_, &componentGc_}) {
    for (const auto& [id, comp] : *map) {
      if (comp->keyEqual(memberList, idTag, dot1qStrip)) {
        return comp;
      }
    }
  }
  return nullptr;
}

Pelto::Ptr<McastComponent> ComponentManager::makeComponent(McastComponentId id, const IntfIdList& memberList,
                                                           Bridging::IdentityTuple idTag,
                                                           Bridging::Dot1qStrip dot1qStrip) {
  TRACE(9, "ComponentManager::makeComponent( compId: {} )", id);
  const Pelto::Ptr<McastComponent> comp = doCreateComponent(id);
  QEL_ASSERT(comp);
  const auto& members = comp->memberPortIs();
  // Interfaces are added to what the component's list already holds. Each is stored as true
  // whatever its flag was, since isEqual asserts that entries are true.
  for (const auto& [intf, flag] : memberList.intf) {
    members->intfIs(intf, true);
  }
  comp->idTagIs(idTag);
  comp->dot1qStripIs(dot1qStrip);
  return comp;
}

Pelto::Ptr<McastComponent> ComponentManager::requestComponent(const IntfIdList& memberList,
                                                              Bridging::IdentityTuple idTag,
                                                              Bridging::Dot1qStrip dot1qStrip) {
  TRACE(4, "ComponentManager::requestComponent()");
  TRACE(9, "intfIdList: {}", memberList.toString());
  if (const Pelto::Ptr<McastComponent> found = compKeyToComponent(memberList, idTag, dot1qStrip)) {
    TRACE(9, "Found comp {} matching to the intfList, reusing it", found->componentId());
    // The removal answers null for a component that was already active, so only one taken out of
    // garbage is filed again. It keeps its id.
    if (componentGcDel(found->componentId())) {
      componentIs(found);
    }
    return found;
  }
  // A component pending deletion was not considered above and still holds its id. If the key's old
  // component waits there under id 3, the new one gets another id, and both exist for a while.
  const McastComponentId id = compIdAlloc_->alloc();
  if (!id.valid()) {
    TRACE(1, "No component id is left for intfIdList: {}", memberList.toString());
    return nullptr;
  }
  TRACE(9, "No matching matching comp found, creating a new one: {}", id);
  const Pelto::Ptr<McastComponent> comp = makeComponent(id, memberList, idTag, dot1qStrip);
  componentIs(comp);
  return comp;
}

void ComponentManager::releaseComponent(McastComponentId id) {
  TRACE(4, "ComponentManager::releaseComponent( compId: {} )", id);
  // This reference keeps the component alive between the two maps. Without it, componentDel could
  // drop the last one and run the cleanup that withdraws the group.
  const Pelto::Ptr<McastComponent> comp = component(id);
  QEL_ASSERT(comp);
  QEL_ASSERT(!comp->compInUse());
  componentDel(id);
  componentGcIs(comp);
}

void ComponentManager::deleteComponent(McastComponentId id) {
  TRACE(4, "ComponentManager::deleteComponent( compId: {} )", id);
  // The component may go here, and with it whatever it published.
  const Pelto::Ptr<McastComponent> removed = componentPendingDeleteDel(id);
  compIdAlloc_->free(id);
  // The id's next owner requests a new group at once: the request that the audit waited for has gone.
  if (mcastSm_) {
    mcastSm_->mcastAuditTimerActiveForComponentDel(id);
  }
}

Pelto::Ptr<McastComponent> ComponentManager::forceCreateComponent(McastComponentId id, const IntfIdList& memberList,
                                                                  Bridging::IdentityTuple idTag,
                                                                  Bridging::Dot1qStrip dot1qStrip) {
  TRACE(4, "ComponentManager::forceCreateComponent( compId: {} )", id);
  TRACE(8, "intfIdList: {}", memberList.toString());
  // Repeating a call with the same id and key ends here with the component already in garbage, so
  // recreation can safely run twice.
  if (const Pelto::Ptr<McastComponent> existing = componentGc(id)) {
    if (existing->keyEqual(memberList, idTag, dot1qStrip)) {
      return existing;
    }
    TRACE(3, "We already have a component with id {} but with a different set of members. Ignoring.", id);
    return nullptr;
  }
  // Two components must not share a key, or lookups would find only one of them. If id 7 already
  // has this key, a call for id 9 is refused.
  if (const Pelto::Ptr<McastComponent> sameKey = compKeyToComponent(memberList, idTag, dot1qStrip)) {
    TRACE(3, "We already have a component ({}) with the set of members. Ignoring this one ({}).",
          sameKey->componentId(), id);
    return nullptr;
  }
  if (!compIdAlloc_->isFree(id)) {
    // Taken by an active component or one being deleted, whose key differs.
    TRACE(3, "We already have a component with id {} but with a different set of members. Ignoring.", id);
    return nullptr;
  }
  // Taking the id now keeps alloc from giving it to another key. In garbage, the component waits
  // for requestComponent to revive it under this same id.
  compIdAlloc_->forceAllocId(id);
  const Pelto::Ptr<McastComponent> comp = makeComponent(id, memberList, idTag, dot1qStrip);
  componentGcIs(comp);
  return comp;
}

NamedActionSet::NamedActionSet(Pelto::String name) : name_(std::move(name)) { handleInitialized(); }

void NamedActionSet::handleInitialized() {
  TRACE(0, "NamedActionSet::handleInitialized");
  if (!memberPort_) {
    memberPort_ = intfIdListFactory();
  }
}

Pelto::Ptr<NamedActionSet> ActionSet::namedActionSetIs(const Pelto::String& name) {
  // Indexing inserts a null entry for a new name; the reference lets the code below fill it in
  // place.
  auto& entry = namedActionSet_[name];
  if (!entry) {
    entry = std::make_shared<NamedActionSet>(name);
  }
  return entry;
}

bool ActionSet::equalTo(const ActionSet* other) const {
  // With equal counts, finding each of our names on the other side proves that the name sets
  // match, so no reverse pass is needed. The member lists below are compared in the same way.
  if (!other || namedActionSet_.size() != other->namedActionSet_.size()) {
    return false;
  }
  for (const auto& [name, mine] : namedActionSet_) {
    const auto theirs = other->namedActionSet_.find(name);
    if (theirs == other->namedActionSet_.end()) {
      return false;
    }
    const NamedActionSet& set = *theirs->second;
    if (set.idTag() != mine->idTag() || !(set.macAddress() == mine->macAddress()) ||
        set.dot1qStrip() != mine->dot1qStrip() || set.memberPort()->intf.size() != mine->memberPort()->intf.size()) {
      return false;
    }
    for (const auto& [intf, flag] : mine->memberPort()->intf) {
      if (!set.memberPort()->intf.has(intf)) {
        return false;
      }
    }
  }
  return true;
}

void ActionSet::copyActionSet(const ActionSet& other) {
  // Sets that the other side lacks must not survive. Clearing comes first, so the source has to be
  // a different object.
  namedActionSetDelAll();
  for (const auto& [name, theirs] : other.namedActionSet_) {
    const Pelto::Ptr<NamedActionSet> copy = namedActionSetIs(name);
    copy->idTagIs(theirs->idTag());
    copy->macAddressIs(theirs->macAddress());
    copy->dot1qStripIs(theirs->dot1qStrip());
    // Members are copied one by one into the copy's own list; sharing the pointer would let later
    // changes to one action set show up in the other.
    for (const auto& [intf, flag] : theirs->memberPort()->intf) {
      copy->memberPort()->intfIs(intf, true);
    }
  }
}

U16 ActionSet::numPorts() const {
  U16 count = 0;
  for (const auto& [name, set] : namedActionSet_) {
    // An interface is counted once for each set that holds it: sets of 3 and 2 members give 5 even
    // if they overlap.
    count = static_cast<U16>(count + set->memberPort()->intf.size());
  }
  return count;
}

}  // namespace Hardware::Duve::Mivo
