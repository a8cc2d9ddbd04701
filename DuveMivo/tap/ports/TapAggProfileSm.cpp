#include "DuveMivo/tap/ports/TapAggProfileSm.h"

#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/NoxTcam.h"
#include "platform/entities/TapAgg.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

namespace {

using TapAgg::CliConfig;
using TapAgg::TapAggMode;

constexpr const char* defaultProfile = "tap-aggregation-default";
constexpr const char* extendedProfile = "tap-aggregation-extended";

/// The TAP profile that goes with the system's.
Pelto::String tapProfileFor(const Pelto::String& systemProfile) {
  return systemProfile == extendedProfile ? extendedProfile : defaultProfile;
}

}  // namespace

TapAggProfileSm::TapAggProfileSm(const Inputs& inputs, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::TapAggProfileSm", "TapAggConfigSm"}, duvoControl),
      duveStatus_(OYX_REQUIRED(inputs, duveStatus)),
      cliConfig_(OYX_REQUIRED(inputs, cliConfig)),
      cliTcamProfileInputDir_(OYX_REQUIRED(inputs, cliTcamProfileInputDir)),
      tcamProfileInputDir_(OYX_REQUIRED(inputs, tcamProfileInputDir)),
      helper_(OYX_REQUIRED(inputs, helper)) {
  input("HelperSm9", helper_).items(&TapAggDuvoHelper::linecardName, linecardNames_);
  input("CliTcamProfileInputDirSm8", cliTcamProfileInputDir_)
      .items(&NoxTcam::TcamProfileInputDir::sliceProfileConfig, dummyStream2_);
  input("DuveStatusSm7", duveStatus_)
      .items(&Status::slotInfo, slotInfoStream_)
      .attr(&Status::portMapVersionNumber, portMapVersionStream_);
  input("CliConfigSm6", cliConfig_)
      .attr(&CliConfig::modeVersion, cliConfigMode_, cliConfigModeRemoves_)
      .attrs(dummyStream_, &CliConfig::mode, &CliConfig::tcamProfile, &CliConfig::sliceProfileConfig);

  sliceProfileConfigOutput_.reconciles(tcamProfileInputDir_->sliceProfileConfig)
      .after(cliConfigMode_, dummyStream_, cliConfigModeRemoves_, dummyStream2_, slotInfoStream_, linecardNames_);
  dummyOutput_.after(portMapVersionStream_);
  start();
}

void TapAggProfileSm::eventToCliConfigMode() {
  TRACE(7, "cliConfigMode = from( cliConfig.modeVersion ):");
  flatten("helper.linecardName", helper_->linecardName,
          [this](const String& slot) { eventToProfileHandlerStream(slot); });
}

void TapAggProfileSm::eventToCliConfigModeRemoves() {
  TRACE(7, "cliConfigModeRemoves = from( cliConfig.modeVersion ):");
  flatten("tcamProfileInputDir.sliceProfileConfig", tcamProfileInputDir_->sliceProfileConfig,
          [this](const String& slot) { eventToProfileHandlerStream(slot); });
}

void TapAggProfileSm::eventToSlotInfoStream(const String& slot) {
  TRACE(7, "slotInfoStream = from( duveStatus.slotInfo[] ): slot={}", slot);
  TRACE(5, "slotInfoStream {}", slot);
  eventToProfileHandlerStream(slot);
}

void TapAggProfileSm::eventToLinecardNames(const String& slot) {
  TRACE(7, "linecardNames = from( helper.linecardName[] ): slot={}", slot);
  eventToProfileHandlerStream(slot);
}

void TapAggProfileSm::eventToPortMapVersionStream() {
  TRACE(7, "portMapVersionStream = from( duveStatus.portMapVersionNumber ):");
  // Each new name comes back through `linecardNames`.
  helper_->setAllLinecardNames();
  into("dummy").inserting(0);
}

void TapAggProfileSm::eventToDummyStream() {
  TRACE(7, "dummyStream = from( cliConfig.{{ mode, tcamProfile, sliceProfileConfig[] }} ):");
  filter(false, "false");
}

void TapAggProfileSm::eventToDummyStream2() {
  TRACE(7, "dummyStream2 = from( cliTcamProfileInputDir.sliceProfileConfig[] ):");
  filter(false, "false");
}

void TapAggProfileSm::eventToProfileHandlerStream(const String& slot) {
  TRACE(7,
        "profileHandlerStream = merge( cliConfigMode, cliConfigModeRemoves, slotInfoStream, linecardNames, "
        "dummyStream, dummyStream2 ): slot={}",
        slot);
  const TapAggMode mode = cliConfig_->mode();
  const String profile = chooseProfile(slot, mode);
  TRACE(7, "Line 276: merge( oyx_pipeline0, oyx_pipeline10, oyx_pipeline7 ): tcamProfileName={} slot={} mode={}",
        profile, slot, mode);
  // The set of TAP slots may have changed, and with it what all of their TCAMs can do.
  helper_->singlePortSupportChanged();

  const bool runsTap =
      mode == TapAggMode::exclusive || (mode == TapAggMode::mixed && cliConfig_->sliceProfileConfigHas(slot));
  sliceProfileConfigOutput_.seenIs(slot);
  into("tcamProfileInputDir.sliceProfileConfig[ slot ]", slot)
      .write(tcamProfileInputDir_->sliceProfileConfig, runsTap ? std::optional(profile) : std::nullopt);
}

Pelto::String TapAggProfileSm::chooseProfile(const String& slot, TapAggMode mode) const {
  if (mode == TapAggMode::normal) {
    TRACE(7, "Line 276: merge( profileHandlerStream ): slot={} mode={}", slot, mode);
    return {};
  }
  TRACE(7, "Line 278: merge( profileHandlerStream ): slot={} mode={}", slot, mode);
  return mode == TapAggMode::exclusive ? systemWideProfile(slot, mode) : perSlotProfile(slot, mode);
}

Pelto::String TapAggProfileSm::systemWideProfile(const String& slot, TapAggMode mode) const {
  TRACE(7, "Line 279: merge( oyx_pipeline1 ): slot={} mode={}", slot, mode);
  const String profile = cliConfig_->tcamProfile().empty() ? tapProfileFor(systemProfile()) : cliConfig_->tcamProfile();
  TRACE(7, "Line 279: merge( oyx_pipeline8, oyx_pipeline9 ): profileName={} slot={} mode={}", profile, slot, mode);
  return profile;
}

Pelto::String TapAggProfileSm::perSlotProfile(const String& slot, TapAggMode mode) const {
  const auto configured = cliConfig_->sliceProfileConfig.get(slot);
  String profile = systemProfile();
  if (!configured) {
    TRACE(7, "Line 304: merge( oyx_pipeline2 ): slot={} mode={} systemProfile={}", slot, mode, profile);
  } else if (configured->empty()) {
    TRACE(7, "Line 298: merge( oyx_pipeline2 ): slot={} mode={} systemProfile={}", slot, mode, profile);
    profile = tapProfileFor(profile);
  } else {
    TRACE(7, "Line 304: merge( oyx_pipeline2 ): slot={} mode={} cliSlotTcamProfile={}", slot, mode, configured);
    profile = *configured;
  }
  TRACE(7, "Line 298: merge( oyx_pipeline4, oyx_pipeline5, oyx_pipeline6 ): profileName={} slot={} mode={}", profile,
        slot, mode);
  return profile;
}

Pelto::String TapAggProfileSm::systemProfile() const {
  return cliTcamProfileInputDir_->sliceProfileConfig(NoxTcam::globalProfileKey);
}

}  // namespace Hardware::Duve::Mivo
