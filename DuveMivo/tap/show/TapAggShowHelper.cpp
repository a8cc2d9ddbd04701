#include "DuveMivo/tap/show/TapAggShowHelper.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/TapAggNames.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/statedb/AgentCommand.h"

QEL_TRACE_FACILITY("TapAggShowHelper");

namespace Hardware::Duve::Mivo {
namespace {

using Nox::NoxTapAgg::Component;

constexpr std::string_view separatorLine = "------\n";

template <class T>
Pelto::String listItem(const T& item) {
  return Qel::format("{},", item);
}

template <class Items>
Pelto::String listOf(const Items& items) {
  Pelto::String text;
  for (const auto& item : items) {
    text += listItem(item);
  }
  return text;
}

template <class... Fields>
void printLine(U32 socket, const Fields&... fields) {
  Agent::writeAnswer(socket, (Qel::format("{};", fields) + ...) + "\n");
}

Pelto::String policySourceList(const Component& component) {
  Pelto::String text;
  for (const Pelto::String& source : component.source) {
    TRACE(8, "{}", source);
    if (!Interface::nameIsIntfId(source)) {
      text += listItem(source);
    }
  }
  return text;
}

}  // namespace

void TapAggShowHelper::showTapAgg(U32 socket) const {
  TRACE(8, "showTapAgg Socket: {}", socket);
  if (isJericho2Mode(*in_.smcd->duveSystemStatus())) {
    printComponents(socket);
  }
  Agent::writeAnswer(socket, separatorLine);
  for (const auto& [lag, ports] : in_.smcd->lagToPort) {
    printLagInfo(socket, lag, *ports);
  }
  Agent::writeAnswer(socket, separatorLine);
  if (in_.nhgDestinationSm) {
    printNexthopGroups(socket);
  }
}

void TapAggShowHelper::printNexthopGroups(U32 socket) const {
  U32 index = 0;
  std::set<Pelto::String> seen;
  for (const auto& [sourceName, list] : in_.nhgDestinationSm->localAttrStore()->nexthopGroupList) {
    if (seen.contains(sourceName)) {
      continue;
    }
    std::vector<Pelto::String> taps;
    if (in_.duvoHelper->isIntfName(sourceName)) {
      taps = getTapsForNhgDestination(*list);
      seen.insert(taps.begin(), taps.end());
    } else {
      for (const Vorin::IntfId intf : getIntfsForPmapCmapName(sourceName)->intf.keys()) {
        taps.push_back(intf.stringValue());
      }
    }
    printNexthopGroupInfo(socket, ++index, sourceName, *list, taps);
  }
}

// A source with one group lists every via of the group; one with several, the via chosen for each.
void TapAggShowHelper::printNexthopGroupInfo(U32 socket, U32 index, const Pelto::String& sourceName,
                                             const NexthopGroupList& list,
                                             const std::vector<Pelto::String>& taps) const {
  const MivoStatus& status = *in_.smcd->status();
  auto published = status.policyNexthopGroupDestination(sourceName);
  published = published ? published : status.tapNexthopGroupDestination(sourceName);
  const DestinationId destination = published ? published->destination() : DestinationId();
  const auto chosen = in_.nhgDestinationSm->localAttrStore()->hwViaList(sourceName);
  Pelto::String vias;
  for (const Pelto::String& nhgName : list.nexthopGroupName) {
    if (chosen && chosen->nhgHwVia.size() > 1) {
      if (const auto via = chosen->nhgHwVia.get(nhgName); via && *via != Nox::NexthopGroupHwVia()) {
        vias += Qel::format("{}:{},", via->l2Intf, via->outlif);
      }
    } else if (const auto adjacency = in_.nhgStatus->nexthopGroupHwAdj(nhgName)) {
      for (const auto& [position, via] : adjacency->via) {
        vias += Qel::format("{}:{},", via.l2Intf, via.outlif);
      }
    }
  }
  printLine(socket, Qel::format("nhg_{}", index), in_.duvoHelper->isIntfName(sourceName) ? "" : sourceName,
            listOf(list.nexthopGroupName), destination.destination(), destination.idType(), listOf(taps), vias);
}

std::vector<Pelto::String> TapAggShowHelper::getTapsForNhgDestination(const NexthopGroupList& list) const {
  TRACE(8, "getTapsForNhgDestination");
  std::vector<Pelto::String> taps;
  for (const auto& [intf, config] : in_.tapAggConfig->tapPort) {
    if (config->tapNexthopGroup.keys() == list.nexthopGroupName.keys()) {
      taps.push_back(intf.stringValue());
    }
  }
  return taps;
}

void TapAggShowHelper::printComponents(U32 socket) const {
  // The mode turns to Jericho2 under a running agent when the last Jericho FAP leaves.
  if (!in_.fwdInfo) {
    return;
  }
  for (const auto& [key, component] : in_.fwdInfo->component) {
    printComponentInfo(socket, *component);
  }
}

void TapAggShowHelper::printComponentInfo(U32 socket, const Component& component) const {
  TRACE(8, "printComponentInfo");
  QEL_ASSERT_AS(isJericho2Mode(*in_.smcd->duveSystemStatus()), "isJericho2Mode( smcd->duveSystemStatus() )");
  const U16 groupId = component.groupId();
  const Pelto::String destination = destinationFields(groupId);
  const Pelto::String policySources = policySourceList(component);
  const Pelto::String sourceIntfs = sourceIntfList(component);
  printLine(socket, groupId, destination, outlifOf(groupId), toolPortList(component.key().destination), policySources,
            sourceIntfs);
  for (const auto& [name, properties] : component.key().actionSetProperties) {
    const U16 actionSetId = in_.fwdInfo->actionSetGroupId(name);
    printLine(socket, actionSetId, destination, outlifOf(actionSetId), toolPortList(properties.destination), name,
              sourceIntfs);
  }
}

void TapAggShowHelper::printLagInfo(U32 socket, Vorin::IntfId lag, const Nox::NoxLagPortList& ports) {
  Agent::writeAnswer(socket, Qel::format("{}:{}\n", lag, listOf(ports.port)));
}

/// Three fields: the destination's number, its type, and whether its group replicates at the ingress.
Pelto::String TapAggShowHelper::destinationFields(U16 groupId) const {
  const auto record = in_.smcd->status()->destination(VaveZirUze::GroupId(groupId));
  const DestinationId destination = record ? record->destination() : DestinationId();
  const auto request = in_.mcastConfig->request({Multicast::Group::McastGroupKind::tapAgg, groupId});
  const bool ingress = request && request->featureFlag() == Multicast::Group::replicationIngress;
  return Qel::format("{};{};{:d}", destination.destination(), destination.idType(), ingress);
}

Pelto::String TapAggShowHelper::toolPortList(const Nox::NoxTapAgg::DestinationNames& names) const {
  Pelto::String text;
  for (const Pelto::String& name : names) {
    if (const auto group = in_.fwdInfo->toolGroupMap(name)) {
      text += listOf(group->toolPort.keys());
    } else if (Interface::nameIsIntfId(name)) {
      text += listItem(name);
    }
  }
  return text;
}

Pelto::String TapAggShowHelper::sourceIntfList(const Component& component) const {
  Pelto::String text;
  for (const Pelto::String& source : component.source) {
    TRACE(8, "{}", source);
    text += Interface::nameIsIntfId(source) ? listItem(source) : listOf(getIntfsForPmapCmapName(source)->intf.keys());
  }
  return text;
}

U32 TapAggShowHelper::outlifOf(U16 groupId) const {
  return in_.smcd->tunnelStatus()->groupIdOutlifMap(VaveZirUze::GroupId(groupId)).outlif;
}

Pelto::Ptr<IntfIdList> TapAggShowHelper::getIntfsForPmapCmapName(const Pelto::String& pmapCmapName) const {
  TRACE(8, "getIntfsForPmapCmapName pmapCmapName {}", pmapCmapName);
  const bool trafficPolicy = TapAgg::featureTypeOf(pmapCmapName) == TapAgg::PolicyFeatureType::trafficPolicy;
  const Pelto::String policy = TapAgg::enclosedPolicyName(pmapCmapName);
  const auto result = std::make_shared<IntfIdList>();
  for (const auto& [intf, bound] : (trafficPolicy ? in_.tapAggIvrelIntfConfig : in_.tapAggIntfConfig)->intf) {
    if (bound == policy) {
      result->intfIs(intf, true);
    }
  }
  return result;
}

}  // namespace Hardware::Duve::Mivo
