#pragma once

#include <map>
#include <optional>

#include "DuveMivo/multicast/IntfIdList.h"
#include "platform/duve/Ids.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/framework/Address.h"
#include "platform/framework/Bitmap.h"

// The base of every multicast component: one multicast group for one key of member ports, identity tag and dot1q
// strip, shared by all who ask for that key, and the registry that hands components out and collects them.

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class DuveMivoMcastSm;
struct TapAggHelperStatus;

/// A component's id; 65535 is none. It is also the index of the key under which the component's group is requested.
using McastComponentId = Qel::Id<"Hardware::Duve::Mivo::McastComponentId", U16, 0, 0xFFFF>;

/// How the service is asked to replicate a group: the request's feature flag.
enum ReplicationMode : U32 {
  replicationDefault_ = Multicast::Group::replicationDefault,
  replicationIngress_ = Multicast::Group::replicationIngress,
  replicationDefaultWithIngressSync_ = Multicast::Group::replicationDefaultWithIngressSync,
};

/// One multicast group for one key. The multicast state machine sends its request and applies the answer; each kind of
/// component says what its request holds and where its group is published.
class McastComponent : public Pelto::Node {
 public:
  McastComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd, DuveMivoMcastSm* mcastSm);
  ~McastComponent() override;

  McastComponentId componentId() const { return componentId_; }
  const Pelto::Ptr<DuveMivoCommonData>& smcd() const { return smcd_; }
  DuveMivoMcastSm* mcastSm() const { return mcastSm_; }

  /// Granted by the service; null until an answer comes, and again after a failed one.
  QEL_ATTR(MulticastId, mcastGroupId);
  /// A new request is wanted while one is outstanding.
  QEL_ATTR(bool, mcastProgrammingRequired);
  /// The last answer was a failure.
  QEL_ATTR(bool, mcastProgrammingFailed);
  /// A request was sent and not yet answered.
  QEL_ATTR(bool, mcastGroupRequestPending);
  // The key.
  QEL_ATTR(Bridging::IdentityTuple, idTag);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  const Pelto::Ptr<IntfIdList>& memberPort() const { return memberPort_; }
  /// Makes the member list if there is none.
  const Pelto::Ptr<IntfIdList>& memberPortIs();
  void memberPortDel() { memberPort_.reset(); }
  /// Of the next request.
  QEL_ATTR(ReplicationMode, requestReplicationMode);

  /// Writes the component's request into its client's request directory.
  virtual void doRequestMcastGroup() = 0;
  /// Publishes the component's group for its users, after an answer.
  virtual void updateDestination() = 0;
  /// Whether the members are ready to be requested.
  virtual bool verifyMemberPorts() = 0;
  /// Whether somebody still needs the component.
  virtual bool compInUse() = 0;
  /// Undoes what the component published. Each class's destructor runs its own.
  virtual void doCleanup();
  virtual void handleInitialized();

  bool keyEqual(const IntfIdList& memberList, Bridging::IdentityTuple idTag, Bridging::Dot1qStrip dot1qStrip) const;
  /// `groupName` is only traced.
  bool componentIncludesMemberPort(const Pelto::String& groupName, Vorin::IntfId intfId) const;
  U16 numMemberPorts() const;

 private:
  const McastComponentId componentId_;
  const Pelto::Ptr<DuveMivoCommonData> smcd_;
  DuveMivoMcastSm* const mcastSm_;
  Pelto::Ptr<IntfIdList> memberPort_;
};

/// The component ids 0 to 65533.
class ComponentIdAllocator : public Pelto::Node {
 public:
  static constexpr U32 idCount = 65534;

  ComponentIdAllocator() { handleInitialized(); }

  /// The lowest free id, now taken; null when every id is taken.
  McastComponentId alloc();
  /// Freeing a free id changes nothing.
  void free(McastComponentId cId);
  /// Takes an id that must be free.
  void forceAllocId(McastComponentId cId);
  bool isFree(McastComponentId cId) const { return freeCompId_->bit(cId.value()); }

  /// Makes the bitmap of free ids, unless it is there.
  void handleInitialized();

 private:
  /// A set bit is a free id.
  std::optional<Ruk::HBitmap> freeCompId_;
};

/// The components of one client of the multicast-group service: active ones, released ones that may be reused
/// (garbage), and those whose group is being released. A component is in at most one of the three maps.
class ComponentManager : public Pelto::Node {
 public:
  using Components = std::map<McastComponentId, Pelto::Ptr<McastComponent>>;

  ComponentManager(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<TapAggHelperStatus> helperStatus,
                   DuveMivoMcastSm* mcastSm);
  ~ComponentManager() override;

  const Pelto::Ptr<DuveMivoCommonData>& smcd() const { return smcd_; }
  const Pelto::Ptr<TapAggHelperStatus>& helperStatus() const { return helperStatus_; }
  DuveMivoMcastSm* mcastSm() const { return mcastSm_; }
  const Pelto::Ptr<ComponentIdAllocator>& compIdAlloc() const { return compIdAlloc_; }

  /// The kind of the keys of this client's requests.
  virtual Multicast::Group::McastGroupKind mcastGroupKind() const = 0;
  /// A component of the manager's own class, inserted nowhere.
  virtual Pelto::Ptr<McastComponent> doCreateComponent(McastComponentId id) = 0;
  virtual void handleInitialized();

  // Each map files a component under its own id, replacing one of the same id; a null one throws
  // `std::invalid_argument`. A removal answers what it removed.
  const Components& component() const { return component_; }
  Pelto::Ptr<McastComponent> component(McastComponentId id) const { return find(component_, id); }
  void componentIs(const Pelto::Ptr<McastComponent>& comp) { insert(component_, comp); }
  Pelto::Ptr<McastComponent> componentDel(McastComponentId id) { return remove(component_, id); }
  void componentDelAll() { component_.clear(); }

  const Components& componentGc() const { return componentGc_; }
  Pelto::Ptr<McastComponent> componentGc(McastComponentId id) const { return find(componentGc_, id); }
  void componentGcIs(const Pelto::Ptr<McastComponent>& comp) { insert(componentGc_, comp); }
  Pelto::Ptr<McastComponent> componentGcDel(McastComponentId id) { return remove(componentGc_, id); }
  void componentGcDelAll() { componentGc_.clear(); }

  const Components& componentPendingDelete() const { return componentPendingDelete_; }
  Pelto::Ptr<McastComponent> componentPendingDelete(McastComponentId id) const {
    return find(componentPendingDelete_, id);
  }
  void componentPendingDeleteIs(const Pelto::Ptr<McastComponent>& comp) { insert(componentPendingDelete_, comp); }
  Pelto::Ptr<McastComponent> componentPendingDeleteDel(McastComponentId id) {
    return remove(componentPendingDelete_, id);
  }
  void componentPendingDeleteDelAll() { componentPendingDelete_.clear(); }

  /// The active component of the key: one that is active already, one revived from garbage, or a new one. Null, with
  /// a trace, when no id is left.
  Pelto::Ptr<McastComponent> requestComponent(const IntfIdList& memberList, Bridging::IdentityTuple idTag,
                                              Bridging::Dot1qStrip dot1qStrip);
  /// Moves an active component that nobody uses to garbage; its group stays until the owner collects it.
  void releaseComponent(McastComponentId id);
  /// Drops a component from the pending-delete map and frees its id.
  void deleteComponent(McastComponentId id);
  /// Recreates, in garbage, a component that an earlier run of the agent requested under `id`. Null when the id or the
  /// key is taken by another.
  Pelto::Ptr<McastComponent> forceCreateComponent(McastComponentId id, const IntfIdList& memberList,
                                                  Bridging::IdentityTuple idTag, Bridging::Dot1qStrip dot1qStrip);
  /// An active component of the key, else one in garbage; never one being deleted.
  Pelto::Ptr<McastComponent> compKeyToComponent(const IntfIdList& memberList, Bridging::IdentityTuple idTag,
                                                Bridging::Dot1qStrip dot1qStrip) const;
  /// A component of the key under `id`, inserted nowhere.
  Pelto::Ptr<McastComponent> makeComponent(McastComponentId id, const IntfIdList& memberList,
                                           Bridging::IdentityTuple idTag, Bridging::Dot1qStrip dot1qStrip);

 private:
  static Pelto::Ptr<McastComponent> find(const Components& map, McastComponentId id);
  static void insert(Components& map, const Pelto::Ptr<McastComponent>& comp);
  static Pelto::Ptr<McastComponent> remove(Components& map, McastComponentId id);

  const Pelto::Ptr<DuveMivoCommonData> smcd_;
  const Pelto::Ptr<TapAggHelperStatus> helperStatus_;
  DuveMivoMcastSm* const mcastSm_;
  Pelto::Ptr<ComponentIdAllocator> compIdAlloc_;
  Components component_;
  Components componentGc_;
  Components componentPendingDelete_;
};

/// One named action set of a TAP policy's class.
struct NamedActionSet : Pelto::Node {
  explicit NamedActionSet(Pelto::String name);

  const Pelto::String& name() const { return name_; }
  QEL_ATTR(Bridging::IdentityTuple, idTag);
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  const Pelto::Ptr<IntfIdList>& memberPort() const { return memberPort_; }

  void handleInitialized();

 private:
  const Pelto::String name_;
  Pelto::Ptr<IntfIdList> memberPort_;
};

/// The named action sets of a TAP policy's class.
struct ActionSet : Pelto::Node {
  const std::map<Pelto::String, Pelto::Ptr<NamedActionSet>>& namedActionSet() const { return namedActionSet_; }
  /// The set of that name; a new one is made empty.
  Pelto::Ptr<NamedActionSet> namedActionSetIs(const Pelto::String& name);
  void namedActionSetDel(const Pelto::String& name) { namedActionSet_.erase(name); }
  void namedActionSetDelAll() { namedActionSet_.clear(); }

  bool equalTo(const ActionSet* other) const;
  void copyActionSet(const ActionSet& other);
  /// The members of all sets, counted in 16 bits.
  U16 numPorts() const;

 private:
  std::map<Pelto::String, Pelto::Ptr<NamedActionSet>> namedActionSet_;
};

}  // namespace Hardware::Duve::Mivo
