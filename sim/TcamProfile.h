#pragma once

#include "platform/entities/VazaVivo.h"
#include "sim/Service.h"

namespace Sim {

/// The width of a key, written in bits (160 or 320) or as the number of its `DbKeySize`.
struct TcamKeyWidth {
  VazaVivo::DbKeySize keySize = VazaVivo::dbKeySize160;

  static std::optional<TcamKeyWidth> parse(std::string_view text);
  Pelto::String stringValue() const { return keySize == VazaVivo::dbKeySize320 ? "320" : "160"; }
  bool operator==(const TcamKeyWidth&) const = default;
};

/// How the profile holds one postcard database.
struct PostcardDbKnobs {
  /// The FAPs whose slice's profile has the database; all of them when it is not given. FAPs of a slot share one.
  std::optional<std::set<Pelto::String>> fap;
  /// The qualifiers that its key leaves out.
  std::set<VazaVivo::TcamQualifier> missingQualifier;

  QEL_FIELDS(fap, missingQualifier);
  bool operator==(const PostcardDbKnobs&) const = default;
};

/// How much of the GRE tunnel termination database the TCAM profiles hold: `full`, `noMvGre` (without the MvGre
/// qualifier and action) or `absent`.
struct GreDatabaseKnob {
  enum class Kind : U8 { full, noMvGre, absent };

  Kind kind = Kind::full;

  static std::optional<GreDatabaseKnob> parse(std::string_view text);
  Pelto::String stringValue() const;
  bool operator==(const GreDatabaseKnob&) const = default;
};

/// `sim/tcamService`. Its `capacity` counts the banks of each TCAM; the rest is the TCAM profile.
struct TcamKnobs : ServiceKnobs {
  QEL_ENTITY(TcamKnobs, ServiceKnobs);
  /// Whether the tap-port database can set an outlif, without which even a single tool port needs a multicast group.
  QEL_ATTR(bool, outlifAction, true);
  QEL_ATTR(TcamKeyWidth, keySize);
  /// Whether every FAP's profile holds the database by which congestion selects a mirror action.
  QEL_ATTR(bool, congestionDb, true);
  /// The two postcard databases, 99 and 157, as far as they differ from the full profile.
  QEL_MAP(VazaVivo::Database, PostcardDbKnobs, postcardDb);
  /// The FAPs whose database status is not valid.
  QEL_SET(Pelto::String, dbInvalid);
  /// The in-LIF features of the profile.
  QEL_ATTR(std::vector<U8>, inLifFeature,
           std::vector<U8>{VazaVivo::lifSflowFilteredSampling, VazaVivo::lifSflowSubIntfSampling});
  QEL_ATTR(GreDatabaseKnob, greDatabase);
};

/// The tap-port database as the knobs ask for it.
Pelto::Ptr<VazaVivo::TcamDbInfo> tapPortDbInfo(const TcamKnobs& knobs);
/// The GRE tunnel termination database as the knobs ask for it; null while it is `absent`.
Pelto::Ptr<VazaVivo::TcamDbInfo> greTerminationDbInfo(const TcamKnobs& knobs);
/// The mirror-on-congestion database, or null if the knobs leave it out.
Pelto::Ptr<VazaVivo::TcamDbInfo> congestionDbInfo(const TcamKnobs& knobs);

/// A postcard database, 99 or 157, as the knobs ask for it.
Pelto::Ptr<VazaVivo::TcamDbInfo> postcardDbInfo(const TcamKnobs& knobs, VazaVivo::Database dbType);

}  // namespace Sim
