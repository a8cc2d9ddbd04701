#pragma once

#include "DuveMivo/multicast/IntfIdList.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/PolicyMap.h"

namespace Nox {
struct NoxLagPortList;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct TapAggHelperStatus;
class ToolGroup;

/// Writes the answer to the "tapagg" command: groups or components, LAGs, and nexthop groups, in three sections. It
/// only reads. The command line parses the answer, so its layout is fixed: every field ends in ";" and every item of a
/// list in ",".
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

    QEL_FIELDS(smcd, tapAggIntfConfig, tapAggIvrelIntfConfig, helperStatus, fwdInfo, mcastConfig);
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

  Pelto::String destinationFields(U16 groupId) const;
  Pelto::String toolPortList(const Nox::NoxTapAgg::DestinationNames& names) const;
  Pelto::String sourceIntfList(const Nox::NoxTapAgg::Component& component) const;
  U32 outlifOf(U16 groupId) const;
  /// The interfaces that are bound to the policy of a class.
  Pelto::Ptr<IntfIdList> getIntfsForPmapCmapName(const Pelto::String& pmapCmapName) const;

  const Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
