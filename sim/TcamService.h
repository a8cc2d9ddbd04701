#pragma once

#include "sim/TcamProfile.h"

namespace Hardware::Duve {
struct Status;
}

namespace Sim {

class Chips;

/// The TCAM service. It publishes each slice's TCAM profile, and answers the agent's requests for banks with grants. A
/// bank belongs to one database, and is emptied in the chip whenever it changes hands. A request stands until it is
/// deleted, and is answered again whenever the answer may have changed.
class TcamService : public Service {
 public:
  explicit TcamService(Switch& sw);

  void handleAgentKilled() override;

  /// The database as the slice of the FAP has it; null if its profile lacks it.
  Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo(Hardware::Duve::FapId fap, VazaVivo::Database dbType) const;
  /// The database that owns each bank of a TCAM; `dbNone` for a free one.
  std::array<VazaVivo::Database, VazaVivo::banksPerTcam> bankOwners(Hardware::Duve::SystemTcamId tcamId) const;

 private:
  using Key = VazaVivo::TcamReqKey;

  void handleSlot(Fru::SlotId slot);
  void handleProfileKnob();
  void handleCongestionDbKnob();
  void setCongestionDb(VazaVivo::TcamDbStatusDir& profile) const;
  void handlePostcardKnob();
  void handleDbInvalidKnob();
  /// Gives the slice's profile the postcard databases that the knobs list for its FAPs.
  void programPostcardDbs(const Pelto::String& slice, VazaVivo::TcamDbStatusDir& profile) const;
  void handleInLifFeatureKnob();
  void handleGreDatabaseKnob();
  void greDatabaseIs(VazaVivo::TcamDbStatusDir& profile) const;
  void handleChip(Hardware::Duve::FapId fap);

  void answerLater(const Key& key);
  void answerUnsatisfiedAgain();
  void answer(const Key& key, const VazaVivo::TcamRequest& request);
  std::optional<U8> lowestFreeBank(Hardware::Duve::SystemTcamId tcamId, U8 width) const;
  void takeBack(const Key& key);
  void emptyBanks(Hardware::Duve::SystemTcamId tcamId, U8 first, U8 width);

  Chips& chips_;
  Pelto::Ptr<const TcamKnobs> knobs_;
  Pelto::Ptr<Hardware::Duve::Status> duveStatus_;
  Pelto::Ptr<VazaVivo::TcamDbStatusDirBySlice> profiles_;
  Pelto::Ptr<VazaVivo::TcamRequestDir> requests_;
  Pelto::Ptr<VazaVivo::GrantStatus> grants_;
};

}  // namespace Sim
