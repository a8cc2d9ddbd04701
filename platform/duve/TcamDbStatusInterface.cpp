#include "platform/duve/TcamDbStatusInterface.h"

#include "platform/duve/StatusQueries.h"
#include "platform/framework/Process.h"

namespace VazaVivo {

Pelto::Ptr<TcamDbStatusInterface> TcamDbStatusInterface::tcamDbStatusInterface() {
  return AgentBase::Process::current().instance<TcamDbStatusInterface>();
}

Pelto::Ptr<const TcamDbInfo> TcamDbStatusInterface::getDbInfo(Database database, Hardware::Duve::FapId fap) const {
  const auto profile = profileOf(fap);
  return profile ? profile->dbInfo(database) : nullptr;
}

bool TcamDbStatusInterface::tcamDbStatusValidForFap(Hardware::Duve::FapId fap) const {
  const auto profile = profileOf(fap);
  return profile && profile->ready() && !profile->invalidFapHas(fap);
}

Pelto::Ptr<const TcamDbStatusDir> TcamDbStatusInterface::profileOf(Hardware::Duve::FapId fap) const {
  if (!hwDuveStatus() || !pmfInfo()) {
    return nullptr;
  }
  const auto slices = pmfInfo()->entity<TcamDbStatusDirBySlice>(tcamDbStatusName);
  return slices ? slices->tcamDbStatusDir(fapIdToSliceId(fap, *hwDuveStatus())) : nullptr;
}

InLifData TcamDbStatusInterface::getInLifData(Hardware::Duve::SystemTcamId tcamId) const {
  if (!hwDuveStatus() || !pmfInfo()) {
    return {};
  }
  const Hardware::Duve::FapId fap = Hardware::Duve::systemTcamIdToFapId(*hwDuveStatus(), tcamId);
  const auto slices = pmfInfo()->entity<TcamDbStatusDirBySlice>(tcamDbStatusName);
  const auto profile = slices ? slices->tcamDbStatusDir(fapIdToSliceId(fap, *hwDuveStatus())) : nullptr;
  return profile ? InLifData(profile->inLifFeature()) : InLifData();
}

Pelto::Ptr<const TcamDbInfo> TcamDbStatusInterface::getDbInfoForFapmask(Database database,
                                                                        const SchanAccel::Fapmask& mask) const {
  if (!hwDuveStatus()) {
    return nullptr;
  }
  for (const Hardware::Duve::FapId fap : hwDuveStatus()->fapName.keys()) {
    if (mask.has(fap.value())) {
      if (auto info = getDbInfo(database, fap)) {
        return info;
      }
    }
  }
  return nullptr;
}

}  // namespace VazaVivo

namespace Hardware::Duve::ZavaRureraLib {

bool tcamAllTapAggSupportsOutlifAction(FapId fap) {
  const auto info = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(VazaVivo::dbTapPort, fap);
  return info && info->actionHas(VazaVivo::actionOutlif);
}

}  // namespace Hardware::Duve::ZavaRureraLib
