#include "DuveMivo/tap/ports/TapAggConfigSm.h"

#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

namespace {

using Fwd = Nox::NoxTapAgg::ForwardingInformation;
using Tap = Nox::NoxTapAgg::TapPortProperties;
using Tool = Nox::NoxTapAgg::ToolPortProperties;
using VaveZirUze::TapPortConfig;
using VaveZirUze::ToolPortConfig;

/// A port that is listed with this id takes no tap settings from its LAG.
constexpr LagMemberId noMember = 0xFFFF;

}  // namespace

TapAggConfigSm::TapAggConfigSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::TapAggConfigSm", "TapAggConfigSm"}, duvoControl),
      fwdInfo_(OYX_REQUIRED(inputs, fwdInfo)),
      duveStatus_(OYX_REQUIRED(inputs, duveStatus)),
      mivoStatus_(OYX_REQUIRED(inputs, mivoStatus)),
      lagStatus_(OYX_REQUIRED(inputs, lagStatus)),
      helper_(OYX_REQUIRED(inputs, helper)) {
  input("DuveStatusSm4", duveStatus_).items(&Status::systemPhyPortId, systemPhyPortIdStream_);
  auto& fwd = input("FwdInfoSm2", fwdInfo_);
  fwd.each(&Fwd::tapPort, "TapPortSm3")
      .attrs(tapPortConfigStream_, &Tap::truncationSize, &Tap::vxlanStrip, &Tap::greStrip, &Tap::gtpStrip,
             &Tap::headerRemove, &Tap::identityTag, &Tap::mvGrePortId);
  fwd.each(&Fwd::toolPort, "ToolPortSm5")
      .attrs(toolPortConfigStream_, &Tool::truncationSize, &Tool::idTagMode, &Tool::mvGreTagMode, &Tool::mplsPop,
             &Tool::vnStrip, &Tool::brStrip, &Tool::removeVlans);
  input("LagStatusSm0", lagStatus_)
      .items(&DuveLag::Status::lagStatus, lagStream_)
      .each(&DuveLag::Status::lagStatus, "LagStatusSm1")
      .items(&LagStatus::memberId, lagStatusStream_);

  tapPortOutput_.reconciles(mivoStatus_->tapPort);
  for (Oyx::Output* setting :
       {&tapPortTruncateOutput_, &tapPortVxlanStripOutput_, &tapPortGreStripOutput_, &tapPortIdentityTagOutput_,
        &tapPortGtpStripOutput_, &tapPortMvGrePortIdOutput_, &tapPortTapHeaderRemoveOutput_}) {
    setting->partOf(tapPortOutput_).after(tapPortConfigStream_, systemPhyPortIdStream_, lagStatusStream_);
  }
  toolPortOutput_.reconciles(mivoStatus_->toolPort);
  for (Oyx::Output* setting :
       {&toolPortDot1qStripOutput_, &toolPortIdentityModeOutput_, &toolPortMvGreTaggingModeOutput_,
        &toolPortVnStripOutput_, &toolPortTruncateOutput_, &toolPortMplsPopOutput_, &toolPortBrStripOutput_}) {
    setting->partOf(toolPortOutput_).after(toolPortConfigStream_, systemPhyPortIdStream_, lagStatusStream_, lagStream_);
  }
  start();
}

bool TapAggConfigSm::isKnownLag(IntfId intfId) const {
  return helper_->isLagIntfName(intfId.stringValue()) && lagStatus_->lagStatusHas(intfId);
}

template <class Stage>
void TapAggConfigSm::forEachPortOf(IntfId intfId, const Stage& stage) const {
  if (isKnownLag(intfId)) {
    flatten("( *lagStatus.lagStatus[ intfId ] ).memberId", lagStatus_->lagStatus(intfId)->memberId,
            [&](IntfId member) { stage(member, intfId); });
  } else {
    stage(intfId, IntfId());
  }
}

void TapAggConfigSm::eventToTapPortConfigStream(IntfId intfId) {
  TRACE(7,
        "tapPortConfigStream = from( fwdInfo.tapPort[].{{ truncationSize, vxlanStrip, greStrip, gtpStrip, "
        "headerRemove, identityTag, mvGrePortId }} ): intfId={}",
        intfId);
  TRACE(5, "tapPortConfigStream: {}", intfId);
  TRACE(7, "Line 79: merge( tapPortConfigStream ): intfId={}", intfId);
  // A port in a LAG is judged with its LAG, as the port and LAG streams judge it: else the last of the three to run
  // would decide, and a start runs them in an order of its own.
  forEachPortOf(intfId, [this](IntfId tapPort, IntfId lagIntfId) {
    TRACE(7, "Line 79: merge( oyx_pipeline0, oyx_pipeline1 ): tapPort={} lagIntfId={}", tapPort, lagIntfId);
    publishTapPort(tapPort, lagIntfId ? lagIntfId : helper_->getParentLag(tapPort));
  });
}

void TapAggConfigSm::eventToToolPortConfigStream(IntfId intfId) {
  TRACE(7,
        "toolPortConfigStream = from( fwdInfo.toolPort[].{{ truncationSize, idTagMode, mvGreTagMode, mplsPop, vnStrip, "
        "brStrip, removeVlans }} ): intfId={}",
        intfId);
  TRACE(7, "Line 164: merge( toolPortConfigStream ): intfId={}", intfId);
  // A port in a LAG is judged with its LAG here too, as for tap ports.
  forEachPortOf(intfId, [this](IntfId toolPort, IntfId lagIntfId) {
    TRACE(7, "Line 164: merge( oyx_pipeline4, oyx_pipeline5 ): toolPort={} lagIntfId={}", toolPort, lagIntfId);
    publishToolPort(toolPort, lagIntfId ? lagIntfId : helper_->getParentLag(toolPort));
  });
  // A LAG that was configured before the LAG status knew it has an entry under its own id.
  if (isKnownLag(intfId) && !fwdInfo_->toolPortHas(intfId) && mivoStatus_->toolPortHas(intfId)) {
    publishToolPort(intfId, IntfId());
  }
}

void TapAggConfigSm::eventToLagStatusStream(IntfId lagIntfId, IntfId lagMemberIntfId) {
  TRACE(7, "lagStatusStream = from( lagStatus.lagStatus[].memberId[] ): lagIntfId={} lagMemberIntfId={}", lagIntfId,
        lagMemberIntfId);
  TRACE(5, "lagStatusStream: {} {}", lagIntfId, lagMemberIntfId);
  publishTapPort(lagMemberIntfId, lagIntfId);
  publishToolPort(lagMemberIntfId, lagIntfId);
}

// A tool LAG that the LAG status comes to know stands for its members from then on, and one that it forgets stands for
// itself again, as a start would find either: the entry under the LAG's own id follows.
void TapAggConfigSm::eventToLagStream(IntfId lagIntfId) {
  TRACE(7, "lagStream = from( lagStatus.lagStatus[] ): lagIntfId={}", lagIntfId);
  if (!helper_->isLagIntfName(lagIntfId.stringValue())) {
    return;
  }
  publishToolPort(lagIntfId, IntfId());
}

void TapAggConfigSm::eventToSystemPhyPortIdStream(IntfId intfId, std::optional<SystemPhyPortId> maybeSystemPhyPortId) {
  TRACE(7, "systemPhyPortIdStream = from( duveStatus.systemPhyPortId[] ): intfId={} maybeSystemPhyPortId={}", intfId,
        maybeSystemPhyPortId);
  TRACE(5, "systemPhyPortIdStream: {}", intfId);
  const IntfId lagIntfId = helper_->getParentLag(intfId);
  // A port that loses its system port, as when its FAP leaves, is no tap port of its own any more: a start publishes
  // no entry for it. A tool port needs none, so its entry stays as a start writes it.
  publishTapPort(intfId, lagIntfId);
  if (filter(maybeSystemPhyPortId.has_value(), "maybeSystemPhyPortId")) {
    publishToolPort(intfId, lagIntfId);
  }
}

/// Answers a function that copies one setting from `properties` into the port's entry, where the optional `unset` value
/// becomes zero. Without `properties` it removes the entry.
template <class Entry, class Properties>
auto TapAggConfigSm::settingWriter(Qel::Entities<IntfId, Entry>& entries, IntfId port,
                                   Pelto::Ptr<Properties> properties) const {
  return
      [this, &entries, port, properties]<class T>(Oyx::Step target, Qel::Attr<T> Entry::*to, auto from, auto... unset) {
        if (properties) {
          const auto value = ((*properties).*from)();
          into(target, port).write((*entries.is(port)).*to, ((value == unset) || ...) ? T() : static_cast<T>(value));
        } else {
          into(target, port).deleting();
          entries.del(port);
        }
      };
}

void TapAggConfigSm::publishTapPort(IntfId tapPort, IntfId lagIntfId) {
  TRACE(7, "Line 99: merge( lagStatusStream, oyx_pipeline2, systemPhyPortIdStream ): tapPort={} lagIntfId={}", tapPort,
        lagIntfId);
  const auto lag = lagStatus_->lagStatus(lagIntfId);
  const bool isMember = lag && lag->memberId.get(tapPort).value_or(noMember) != noMember;
  const bool isTapPort = helper_->isTapPort(tapPort, isMember ? lagIntfId : IntfId());
  const IntfId tapPortOrLag = isMember ? lagIntfId : tapPort;
  TRACE(5, "Tap port: {} lag: {} tapPortOrLag: {} isTapPort: {}", tapPort, lagIntfId, tapPortOrLag, isTapPort);

  tapPortOutput_.seenIs(tapPort);
  const auto write =
      settingWriter(mivoStatus_->tapPort, tapPort, isTapPort ? fwdInfo_->tapPort(tapPortOrLag) : nullptr);
  write("mivoStatus.tapPort[ tapPort ].truncate", &TapPortConfig::truncate, &Tap::truncationSize, Tap::truncationUnset);
  write("mivoStatus.tapPort[ tapPort ].vxlanStrip", &TapPortConfig::vxlanStrip, &Tap::vxlanStrip);
  write("mivoStatus.tapPort[ tapPort ].greStrip", &TapPortConfig::greStrip, &Tap::greStrip);
  write("mivoStatus.tapPort[ tapPort ].gtpStrip", &TapPortConfig::gtpStrip, &Tap::gtpStrip);
  write("mivoStatus.tapPort[ tapPort ].tapHeaderRemove", &TapPortConfig::tapHeaderRemove, &Tap::headerRemove);
  write("mivoStatus.tapPort[ tapPort ].identityTag", &TapPortConfig::identityTag, &Tap::identityTag);
  write("mivoStatus.tapPort[ tapPort ].mvGrePortId", &TapPortConfig::mvGrePortId, &Tap::mvGrePortId);
}

void TapAggConfigSm::publishToolPort(IntfId toolPort, IntfId lagIntfId) {
  TRACE(7, "Line 175: merge( lagStatusStream, oyx_pipeline6, systemPhyPortIdStream ): toolPort={} lagIntfId={}",
        toolPort, lagIntfId);
  // A LAG that the LAG status knows has its settings in its members' entries, not in one of its own.
  const bool isToolPort = helper_->isToolPort(toolPort, lagIntfId) && (lagIntfId || !isKnownLag(toolPort));
  const bool intfConfiguredAsTool = helper_->isToolPort(toolPort, IntfId());
  if (!filter(isToolPort || !lagIntfId || !intfConfiguredAsTool,
              "( ( isToolPort || ( lagIntfId == IntfId( \"\" ) ) ) || ( !intfConfiguredAsTool ) )")) {
    // A port that is a tool port in its own right and no tool member of this LAG has its own settings, as a start
    // gives it: left as it was, a port that leaves a tool LAG would keep the LAG's settings.
    publishToolPort(toolPort, IntfId());
    return;
  }
  TRACE(5, "Tool port: {} {}: {}", toolPort, lagIntfId, isToolPort);

  toolPortOutput_.seenIs(toolPort);
  const IntfId toolPortOrLag = lagIntfId ? lagIntfId : toolPort;
  const auto write =
      settingWriter(mivoStatus_->toolPort, toolPort, isToolPort ? fwdInfo_->toolPort(toolPortOrLag) : nullptr);
  write("mivoStatus.toolPort[ toolPort ].truncate", &ToolPortConfig::truncate, &Tool::truncationSize);
  write("mivoStatus.toolPort[ toolPort ].identityMode", &ToolPortConfig::identityMode, &Tool::idTagMode,
        Tool::modeUnset);
  write("mivoStatus.toolPort[ toolPort ].mvGreTaggingMode", &ToolPortConfig::mvGreTaggingMode, &Tool::mvGreTagMode,
        Tool::modeUnset);
  write("mivoStatus.toolPort[ toolPort ].mplsPop", &ToolPortConfig::mplsPop, &Tool::mplsPop);
  write("mivoStatus.toolPort[ toolPort ].vnStrip", &ToolPortConfig::vnStrip, &Tool::vnStrip);
  write("mivoStatus.toolPort[ toolPort ].brStrip", &ToolPortConfig::brStrip, &Tool::brStrip);
  write("mivoStatus.toolPort[ toolPort ].dot1qStrip", &ToolPortConfig::dot1qStrip, &Tool::removeVlans, Tool::modeUnset);
}

}  // namespace Hardware::Duve::Mivo
