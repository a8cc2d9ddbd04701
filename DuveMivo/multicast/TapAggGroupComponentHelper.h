#pragma once

#include <map>

#include "DuveMivo/multicast/ToolGroupList.h"
#include "platform/entities/TapAgg.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class DuveMivoMcastSm;
struct FapIdList;
class TapAggComponentManager;
struct TapAggHelperStatus;
class TapAggUtils;
class ToolGroupComponent;

/// Turns changes of tap ports, tool ports, tool groups and policies into tool-group components: for each tool group it
/// touches it chooses the components of each type and their members, gives an egress-truncation component one snoop
/// profile on all its FAPs, keeps the groups that could not be served for a retry, and at the end of each handler has
/// the touched groups republished and the unused components collected.
///
/// A handler is a prelude, internal handlers, and a postlude.
class TapAggGroupComponentHelper : public Pelto::Node {
 public:
  TapAggGroupComponentHelper(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<TapAggHelperStatus> helperStatus,
                             Pelto::Ptr<TapAggComponentManager> compManager, Pelto::Ptr<DuveMivoMcastSm> mcastSm,
                             Pelto::Ptr<const TapAggUtils> utils);
  ~TapAggGroupComponentHelper() override;

  const Pelto::Ptr<ToolGroupList>& pendingToolGroup() const { return pendingToolGroup_; }

  const std::map<Pelto::Ptr<ToolGroup>, bool, ToolGroupList::ByGroupId>& dirtyToolGroup() const {
    return dirtyToolGroup_;
  }
  void dirtyToolGroupIs(const Pelto::Ptr<ToolGroup>& toolGroup, bool value) { dirtyToolGroup_[toolGroup] = value; }
  void dirtyToolGroupDel(const Pelto::Ptr<ToolGroup>& toolGroup) { dirtyToolGroup_.erase(toolGroup); }
  void dirtyToolGroupDelAll() { dirtyToolGroup_.clear(); }

  /// The policies last seen on each tap interface: TAP aggregation policy maps, and traffic policies.
  Pelto::String tapAggIntfConfigCache(Vorin::IntfId intfId) const;
  void tapAggIntfConfigCacheIs(Vorin::IntfId intfId, const Pelto::String& name) { tapAggIntfCache_[intfId] = name; }
  Pelto::String tapAggIntfConfigCacheDel(Vorin::IntfId intfId);
  void tapAggIntfConfigCacheDelAll() { tapAggIntfCache_.clear(); }
  Pelto::String tapAggIvrelIntfConfigCache(Vorin::IntfId intfId) const;
  void tapAggIvrelIntfConfigCacheIs(Vorin::IntfId intfId, const Pelto::String& name) {
    tapAggIvrelIntfCache_[intfId] = name;
  }
  Pelto::String tapAggIvrelIntfConfigCacheDel(Vorin::IntfId intfId);
  void tapAggIvrelIntfConfigCacheDelAll() { tapAggIvrelIntfCache_.clear(); }

  // Handlers.
  void handleTapPort(Vorin::IntfId intfId);
  void handleTapPortDefaultGroup(Vorin::IntfId intfId);
  void handleToolPort(Vorin::IntfId intfId);
  void handleToolGroup(VaveZirUze::GroupId groupId);
  void handleTapPortPmapChange(Vorin::IntfId intfId, const Pelto::String& newPmapName,
                               TapAgg::PolicyFeatureType feature);

  // Their steps.
  void handlersCommonPrelude();
  void handleToolGroupInternal(VaveZirUze::GroupId groupId);
  /// Evaluates again the groups that failed.
  void handlePendingGroups();
  void handlersCommonPostlude();

  void handleToolGroupByNameInternal(const Pelto::String& groupName);
  void handlePmapRulesInternal(const Pelto::String& pmapName, TapAgg::PolicyFeatureType feature);
  void handleTapPortPmapRulesInternal(Vorin::IntfId intfId);
  void handleTapPortDefaultRuleInternal(Vorin::IntfId intfId);
  /// Adds the FAPs of the tap ports; one without a system port or a FAP is marked pending.
  void updateFapIdList(const IntfIdList& tapPortList, FapIdList& fapIdList);
  /// One snoop profile for all the FAPs that reach the component; false when some FAP has none.
  bool generateCommonSnoopProfileInternal(ToolGroupComponent& comp);
  /// Withdraws the requests of the components that no tool group uses.
  void collectGarbage();

 private:
  void handleInitialized();

  const Pelto::Ptr<DuveMivoCommonData> smcd_;
  const Pelto::Ptr<TapAggHelperStatus> helperStatus_;
  const Pelto::Ptr<TapAggComponentManager> compManager_;
  const Pelto::Ptr<DuveMivoMcastSm> mcastSm_;
  const Pelto::Ptr<const TapAggUtils> utils_;
  Pelto::Ptr<ToolGroupList> pendingToolGroup_;
  std::map<Pelto::Ptr<ToolGroup>, bool, ToolGroupList::ByGroupId> dirtyToolGroup_;
  std::map<Vorin::IntfId, Pelto::String> tapAggIntfCache_;
  std::map<Vorin::IntfId, Pelto::String> tapAggIvrelIntfCache_;
};

}  // namespace Hardware::Duve::Mivo
