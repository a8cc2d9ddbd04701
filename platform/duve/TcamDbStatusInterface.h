#pragma once

#include "platform/entities/DuveStatus.h"
#include "platform/entities/VazaVivo.h"
#include "platform/framework/Dir.h"

namespace VazaVivo {

/// The child of the PMF information that holds the slices' TCAM profiles.
inline constexpr const char* tcamDbStatusName = "tcamDbStatusDirBySlice";

/// The in-LIF features of one TCAM's profile.
class InLifData {
 public:
  InLifData() = default;
  explicit InLifData(std::set<InLifFeatureType> features) : features_(std::move(features)) {}

  bool featureConfigured(InLifFeatureType feature) const { return features_.contains(feature); }

 private:
  std::set<InLifFeatureType> features_;
};

/// Answers what each FAP's TCAM profile holds. A process has one.
class TcamDbStatusInterface : public Pelto::Node {
 public:
  static Pelto::Ptr<TcamDbStatusInterface> tcamDbStatusInterface();

  QEL_ATTR(Pelto::Ptr<const Hardware::Duve::Status>, hwDuveStatus);
  QEL_ATTR(Pelto::Ptr<const Qel::Dir>, pmfInfo);

  /// Null if the FAP is unknown or its profile lacks the database, and until both attributes are set.
  Pelto::Ptr<const TcamDbInfo> getDbInfo(Database database, Hardware::Duve::FapId fap) const;
  /// As the first FAP of the mask, by id, whose profile holds the database has it; null if none does.
  Pelto::Ptr<const TcamDbInfo> getDbInfoForFapmask(Database database, const SchanAccel::Fapmask& mask) const;
  /// Whether the FAP's databases may be used: its slice's profile is programmed and holds the FAP's status as valid.
  bool tcamDbStatusValidForFap(Hardware::Duve::FapId fap) const;
  /// Of the profile of the TCAM's slice; without features if the TCAM or its profile is unknown.
  InLifData getInLifData(Hardware::Duve::SystemTcamId tcamId) const;

 private:
  Pelto::Ptr<const TcamDbStatusDir> profileOf(Hardware::Duve::FapId fap) const;
};

}  // namespace VazaVivo

namespace Hardware::Duve::ZavaRureraLib {

/// Whether a tap port's TCAM entry on this FAP can set an outlif, which a single-port destination needs.
bool tcamAllTapAggSupportsOutlifAction(FapId fap);

}  // namespace Hardware::Duve::ZavaRureraLib
