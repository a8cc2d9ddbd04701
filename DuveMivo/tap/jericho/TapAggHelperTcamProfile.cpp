/*
 * Chooses a TCAM profile for linecard slices by TAP aggregation mode and writes it to the
 * machine's `tcamProfileInputDir`. Normal mode empties that directory's slice entries, exclusive
 * mode gives the slices one common profile, and mixed mode follows the configuration of each
 * slice. An empty slice name covers all slices, while a given name limits which entries are
 * written. The priority is set last, whatever the mode.
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/NoxTcam.h"
#include "platform/framework/Trace.h"

// The TCAM profile of every linecard slice, for TAP aggregation.

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {
namespace {

constexpr const char* defaultProfile = "tap-aggregation-default";
constexpr const char* extendedProfile = "tap-aggregation-extended";
/// The rank of TAP aggregation among those that choose a slice's profile.
constexpr U32 tapAggTcamProfilePriority = 20;

/// The TAP profile that follows a profile of the command line.
Pelto::String fallbackProfile(const Pelto::String& cliProfile) {
  // Only an exact match keeps the extended profile; an empty or different name gives the default
  // one.
  return cliProfile == extendedProfile ? extendedProfile : defaultProfile;
}

Pelto::String firstProfile(const NoxTcam::TcamProfileInputDir& cli) {
  // The emptiness check must come first, since `begin()` of an empty collection can't be
  // dereferenced.
  return cli.sliceProfileConfig.empty() ? Pelto::String() : cli.sliceProfileConfig.begin()->second;
}

}  // namespace

void TapAggHelper::handleTcamProfile(const Pelto::String& sliceName) {
  const TapAgg::CliConfig& config = *parentSm_->tapAggCliConfig();
  const NoxTcam::TcamProfileInputDir& cli = *parentSm_->ownInputs().cliTcamProfileInputDir;
  NoxTcam::TcamProfileInputDir& tap = *parentSm_->ownInputs().tcamProfileInputDir;
  const Status& duveStatus = *in_.smcd->duveSystemStatus();
  const FruConfig& fru = *in_.sysFruConfig;
  TRACE(5, "TapAggHelper::handleTcamProfile Mode: {}SlotNo: {}", config.mode(), sliceName);

  // A slot of the range that no card has filled has no slice, and no profile to choose.
  const auto forEachSlice = [&](const std::function<void(const Pelto::String&)>& handler) {
    // Both ends count: slots 3 to 6 give four lookups, and a first slot above the last gives none.
    for (U32 slot = fru.firstLinecardSlotId(); slot <= fru.lastLinecardSlotId(); ++slot) {
      if (const Pelto::String slice = slotIdToSliceId(static_cast<Fru::SlotId>(slot), duveStatus); !slice.empty()) {
        handler(slice);
      }
    }
  };
  switch (config.mode()) {
    case TapAgg::TapAggMode::normal: tap.sliceProfileConfigDelAll(); break;
    case TapAgg::TapAggMode::exclusive: {
      // A profile configured for TAP aggregation wins; otherwise the first command-line entry
      // decides for all slices.
      const Pelto::String profile =
          config.tcamProfile().empty() ? fallbackProfile(firstProfile(cli)) : config.tcamProfile();
      forEachSlice([&](const Pelto::String& slice) {
        if (sliceName.empty() || sliceName == slice) {
          TRACE(5, "TapAggHelper::handleTcamProfile {}", slice);
          tap.sliceProfileConfigIs(slice, profile);
        }
      });
      break;
    }
    case TapAgg::TapAggMode::mixed: {
      TRACE(5, "TapAggHelper::handleTcamProfile number of tapagg linecards:{}", config.sliceProfileConfig.size());
      forEachSlice([&](const Pelto::String& slice) {
        TRACE(5, "TapAggHelper::handleTcamProfile {}", slice);
        const auto configured = config.sliceProfileConfig.get(slice);
        // This test comes before the name filter, so a call for one slice also withdraws other
        // slices that lost their configuration.
        if (!configured) {
          tap.sliceProfileConfigDel(slice);
        } else if (sliceName.empty() || sliceName == slice) {
          Pelto::String profile = *configured;
          // An empty entry still opts the slice in, and leaves the choice to the command line. The
          // slice's own profile hides the first one: if it is "x" and the first is extended, the
          // result is the default.
          if (profile.empty()) {
            const Pelto::String cliProfile = cli.sliceProfileConfig(slice);
            profile = fallbackProfile(cliProfile.empty() ? firstProfile(cli) : cliProfile);
          }
          tap.sliceProfileConfigIs(slice, profile);
        }
      });
      // The walk above reaches only slots that have a slice now, so entries under other names are
      // dropped here.
      for (const Pelto::String& slice : tap.sliceProfileConfig.keys()) {
        if (!config.sliceProfileConfigHas(slice)) {
          tap.sliceProfileConfigDel(slice);
        }
      }
      break;
    }
  }
  tap.priorityIs(tapAggTcamProfilePriority);
}

}  // namespace Hardware::Duve::Mivo
