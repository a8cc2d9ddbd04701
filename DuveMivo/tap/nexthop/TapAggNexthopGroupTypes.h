#pragma once

#include "platform/entities/NexthopGroup.h"
#include "platform/framework/Entity.h"

namespace TapAgg {
struct CliConfig;
}

namespace Qel {
struct Dir;
}

namespace Nox::NoxTapAgg {
class GroupAllocator;
}

namespace Oyx {
class RegistryAnchor;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// The sources that use one nexthop group.
struct SourceNameList : Qel::Entity {
  QEL_ENTITY(SourceNameList);
  QEL_SET(Pelto::String, sourceName);
};

/// The nexthop groups of one source.
struct NexthopGroupList : Qel::Entity {
  QEL_ENTITY(NexthopGroupList);
  QEL_SET(Pelto::String, nexthopGroupName);
};

/// A via for each nexthop group of one source, by the group's name.
struct HwViaList : Qel::Entity {
  QEL_ENTITY(HwViaList);
  QEL_MAP(Pelto::String, Nox::NexthopGroupHwVia, nhgHwVia);
};

/// What the nexthop-group destination machine keeps of its own. It starts empty with every run, and an entry of the
/// three lists exists exactly while its list is not empty. The machine watches the first three, so what it writes there
/// comes back to it as events.
struct NexthopGroupLocalStore : Qel::Entity {
  QEL_ENTITY(NexthopGroupLocalStore);
  /// By nexthop group.
  QEL_ENTITIES(Pelto::String, SourceNameList, sourceNameList);
  /// These three by source.
  QEL_ENTITIES(Pelto::String, NexthopGroupList, nexthopGroupList);
  /// The via chosen for each group.
  QEL_ENTITIES(Pelto::String, HwViaList, hwViaList);
  /// The via whose member the source's multicast request holds for each group.
  QEL_ENTITIES(Pelto::String, HwViaList, programmedHwViaCache);
  /// The reverse of `MivoStatus::sourceComponentIdMap`.
  QEL_MAP(U16, Pelto::String, sourceNameForComponent);
};

/// What the nexthop-group destination machine needs to know of nexthop groups beyond their names: which via of a group
/// its sources use, which groups are MvGre groups, and which types a TAP policy may use.
class NexthopGroupHelper : public Pelto::Node {
 public:
  static constexpr const char* unsupportedTypeText =
      "The Tap Aggregation policy-map only supports nexthop-group of type GRE and MVGRE.";

  struct Inputs {
    Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir;
    Pelto::Ptr<const MivoStatus> mivoStatus;
    Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus;
    Pelto::Ptr<Nox::NoxTapAgg::GroupAllocator> allocator;
    Pelto::Ptr<const TapAgg::CliConfig> cliConfig;

    QEL_FIELDS(tapAggPmapGroupConfigDir, mivoStatus, nhgStatus, allocator, cliConfig);
  };

  /// Takes the component ids that published sources hold out of the allocator.
  explicit NexthopGroupHelper(Inputs inputs);

  /// The first via, by its place in the group, that has a port and a valid outlif; no via if none has.
  Nox::NexthopGroupHwVia findDesignatedHwVia(const Nox::NexthopGroupHwAdj& nhgHwAdj) const;
  bool hasMvGreNexthopGroup(const NexthopGroupList& nhgList) const;
  /// Empty if a source may use the group's type; otherwise logs why not, and answers the reason.
  Pelto::String isSupportedNexthopGroupType(const Pelto::String& nhgName, const Pelto::String& pmName) const;

  /// The policy's name in a policy source's name "prefix%policy%class"; empty for any other name.
  static Pelto::String getPmapName(const Pelto::String& name);

  /// What the policy writer keeps: a class's `kickTime` changes after every edit of its `nexthopGroup`.
  static constexpr const char* kickTimePath = "entityPtr< PmapGroupConfig >[].tapAggInternalNexthopGroupMap[].kickTime";
  static constexpr const char* nexthopGroupPath =
      "entityPtr< PmapGroupConfig >[].tapAggInternalNexthopGroupMap[].nexthopGroup[]";

 private:
  const Inputs in_;
  /// Tells the destination machine that watching `kickTime` is enough.
  const Pelto::Ptr<Oyx::RegistryAnchor> kickTimeMaintainsAnchor_;
};

}  // namespace Hardware::Duve::Mivo
