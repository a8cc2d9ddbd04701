#pragma once

#include "DuveMivo/multicast/IntfIdList.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/PolicyMap.h"

namespace Nox {
struct NexthopGroupStatus;
}

namespace TapAgg {
struct HwConfig;
}

namespace Nox {
struct NoxLagPortList;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class NexthopGroupDestinationSm;
struct NexthopGroupList;
class TapAggDuvoHelper;
struct TapAggHelperStatus;
class ToolGroup;

/// Writes the answer to the "tapagg" command: groups or components, LAGs, and nexthop groups, in three sections. It
/// only reads. The command line parses the answer, so its layout is fixed: each field of a group, component, action-set
/// or nexthop-group line ends in ";", each item of a list in ",", and a LAG's line is its name, ":" and its members.
class TapAggShowHelper : public Pelto::Node {
 public:
  struct Inputs {
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIntfConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> tapAggIvrelIntfConfig;
    /// Its tool groups are listed in every mode but Jericho2.
    Pelto::Ptr<const TapAggHelperStatus> helperStatus;
    /// Null if the agent started in Jericho mode.
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const Multicast::Group::Config> mcastConfig;
    Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus;
    Pelto::Ptr<const TapAgg::HwConfig> tapAggConfig;
    /// Null on a system without Jericho2 or Jericho3 FAPs: there are no nexthop-group sources.
    Pelto::Ptr<const NexthopGroupDestinationSm> nhgDestinationSm;
    Pelto::Ptr<const TapAggDuvoHelper> duvoHelper;

    QEL_FIELDS(smcd, tapAggIntfConfig, tapAggIvrelIntfConfig, helperStatus, fwdInfo, mcastConfig, nhgStatus,
               tapAggConfig, nhgDestinationSm, duvoHelper);
  };

  explicit TapAggShowHelper(Inputs inputs) : in_(std::move(inputs)) {}

  /// Leaves the descriptor open.
  void showTapAgg(U32 socket) const;
  /// One tool group's line: its components' groups, members and policy ports.
  void printGroupInfo(U32 socket, const ToolGroup& group) const;

 private:
  void printComponents(U32 socket) const;
  void printComponentInfo(U32 socket, const Nox::NoxTapAgg::Component& component) const;
  static void printLagInfo(U32 socket, Vorin::IntfId lag, const Nox::NoxLagPortList& ports);
  /// One line for each policy source, and one for each set of tap ports that send to the same nexthop groups.
  void printNexthopGroups(U32 socket) const;
  void printNexthopGroupInfo(U32 socket, U32 index, const Pelto::String& sourceName, const NexthopGroupList& list,
                             const std::vector<Pelto::String>& taps) const;
  std::vector<Pelto::String> getTapsForNhgDestination(const NexthopGroupList& list) const;

  Pelto::String destinationFields(U16 groupId) const;
  Pelto::String toolPortList(const Nox::NoxTapAgg::DestinationNames& names) const;
  Pelto::String sourceIntfList(const Nox::NoxTapAgg::Component& component) const;
  U32 outlifOf(U16 groupId) const;
  /// The interfaces that are bound to the policy of a class.
  Pelto::Ptr<IntfIdList> getIntfsForPmapCmapName(const Pelto::String& pmapCmapName) const;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
