#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

/// The TCAM service's side of the state database: what each slice's TCAM profile holds, and who owns which bank.
namespace VazaVivo {

inline constexpr const char* tcamDbStatusPath = "hardware/duve/tcam/pmfInfo/tcamDbStatusDirBySlice";
inline constexpr const char* tcamRequestPath = "hardware/duve/tcam/request/mivoTcam";
inline constexpr const char* grantStatusPath = "hardware/duve/tcam/grantStatus";

/// Only the agent's own databases have a name.
enum Database : U8 {
  dbNone = 0,
  dbTapPort = 29,
  dbIp4PostcardPolicy = 99,
  /// Present where congestion can select a mirror action.
  dbMirrorOnCongestion = 114,
  dbTapTunnelTermination = 151,
  dbIp6PostcardPolicy = 157,
};

/// The database's name, or the number of one that has none.
Pelto::String enumName(Database database);
/// A TCAM profile holds the databases of other features too.
constexpr bool enumTakesAnyNumber(Database) { return true; }

enum DbKeySize : U8 { dbKeySize160 = 2, dbKeySize320 = 3 };

/// A 320-bit entry lies at one offset of two consecutive banks; any other key fits one bank.
constexpr U8 banksPerEntry(DbKeySize keySize) { return keySize == dbKeySize320 ? 2 : 1; }

/// The feature that a database serves, by the name that messages give it; the database's own name when it has none.
Pelto::String vazaVivoDbToNoxTcamFeature(Database database);

/// A feature that the TCAM applies by in-LIF, if the slice's profile has it.
enum InLifFeatureType : U8 {
  lifFeatureNone = 0,
  lifSflowFilteredSampling = 34,
  lifSflowSubIntfSampling = 35,
};

/// A field of a key. Databases name them by number; those with a name here are what features write.
enum TcamQualifier : U16 {
  qualifierLayerQualifier = 31,
  qualifierL4DstPort = 163,
  qualifierIp4Dst = 164,
  qualifierIp4Protocol = 171,
  qualifierIp4Src = 172,
  qualifierL4SrcPort = 175,
  qualifierIp6DstBits95To64 = 181,
  qualifierIp6DstBits127To96 = 182,
  qualifierIp6DstBits31To0 = 183,
  qualifierIp6DstBits63To32 = 184,
  qualifierIp6Protocol = 191,
  qualifierIp6SrcBits95To64 = 192,
  qualifierIp6SrcBits127To96 = 193,
  qualifierIp6SrcBits31To0 = 194,
  qualifierIp6SrcBits63To32 = 195,
  qualifierInPort = 261,
  qualifierIp4NonHeadFragment = 344,
  qualifierIpv4TunnelType = 347,
  qualifierLayerRecord = 393,
  qualifierIp4Identification = 409,
  qualifierTcpChecksum = 410,
  qualifierUdpChecksum = 411,
  qualifierGreFlags = 413,
  qualifierGreProtocol = 414,
  qualifierIp4AclLabel = 422,
  qualifierIp6AclLabel = 448,
  qualifierVxlanMarker = 557,
  qualifierTcpControlFlags = 602,
};

/// The qualifier's name, or its number if it has none.
Pelto::String stringValue(TcamQualifier qualifier);

/// Which of a port's key-generation variables a label goes into.
enum PortKeyGenVarType : U8 { ipkgvIp4PostcardLabel = 29, ipkgvIp6PostcardLabel = 30 };

/// A field of an action.
enum TcamAction : U16 {
  actionDestination = 1,
  actionDestinationStrength = 4,
  actionSnoopCode = 5,
  actionSnoopQualifier = 22,
  actionOutlif = 25,
  actionForwardCode = 37,
  actionForwardOffset = 38,
  actionSnoopStrength = 70,
  actionSnoopEnable = 92,
  actionForwardStrength = 93,
  actionParsingStartOffset = 104,
  actionTapForward = 111,
  actionPostcardEncap = 113,
  actionHeaderRemove = 115,
  actionCounter = 125,
  actionStatIdProfile = 142,
  actionSflowSample = 176,
  actionTailEditing = 177,  ///< Timestamping and MvGre transcoding.
  actionForwardLayerIndex = 180,
  actionParsingStartType = 197,
  actionMvGrePortId = 200,
};

struct QualifierInfo : Qel::Entity {
  QEL_ENTITY(QualifierInfo);
  /// The key bit that holds bit 0 of the qualifier.
  QEL_ATTR(U16, keyOffset);
  QEL_ATTR(U8, numberOfCopyBits);
};

/// Where an action lies among an entry's action bits. The bit that follows its value says that it is set.
struct ActionInfo : Qel::Entity {
  QEL_ENTITY(ActionInfo);
  QEL_ATTR(U8, offset);
  QEL_ATTR(U8, width);
};

/// The layout of one database's keys and actions.
struct TcamDbInfo : Qel::Entity {
  QEL_ENTITY(TcamDbInfo);
  QEL_KEY(Database, dbType);
  QEL_ATTR(DbKeySize, keySize, dbKeySize160);
  /// What marks the database's keys, at the top of their first 160 bits.
  QEL_ATTR(U8, prefixLen);
  QEL_ATTR(U8, prefixBits);
  QEL_ENTITIES(TcamQualifier, QualifierInfo, qualifier);
  QEL_ENTITIES(TcamAction, ActionInfo, action);
};

/// The TCAM profile of one slice.
struct TcamDbStatusDir : Qel::Entity {
  QEL_ENTITY(TcamDbStatusDir);
  QEL_ENTITIES(Database, TcamDbInfo, dbInfo);
  /// The slice's TCAM block is programmed.
  QEL_ATTR(bool, ready);
  /// The FAPs of the slice whose database status is not valid, though the slice be ready.
  QEL_SET(Hardware::Duve::FapId, invalidFap);
  /// The features that the slice's TCAMs apply by in-LIF.
  QEL_SET(InLifFeatureType, inLifFeature);
};

struct TcamDbStatusDirBySlice : Qel::Entity {
  QEL_ENTITY(TcamDbStatusDirBySlice);
  QEL_ENTITIES(Pelto::String, TcamDbStatusDir, tcamDbStatusDir);
};

/// How many banks a TCAM has, and how many entries of each are used: as many as every chip family has.
inline constexpr U8 banksPerTcam = 12;
inline constexpr U32 entriesPerBank = 2048;

struct TcamReqKey {
  Hardware::Duve::SystemTcamId tcamId;
  Database dbType = dbNone;

  QEL_FIELDS(tcamId, dbType);
  auto operator<=>(const TcamReqKey&) const = default;
};

/// How many banks a database wants on one TCAM, in all. A pair of banks for 320-bit keys counts as one.
struct TcamRequest {
  U32 requestId = 0;
  U8 nofBanks = 0;

  QEL_FIELDS(requestId, nofBanks);
  bool operator==(const TcamRequest&) const = default;
};

/// The agent's requests for banks. Asking for fewer gives back those granted last; deleting a request gives back all.
struct TcamRequestDir : Qel::Entity {
  QEL_ENTITY(TcamRequestDir);
  QEL_ATTR(U32, lastRequestId);
  QEL_MAP(TcamReqKey, TcamRequest, request);
};

enum class GrantResult : U8 { granted, full, notInProfile };

/// The answer to a request for banks. It is deleted when its banks are taken away, as when their FAP leaves.
struct Grant : Qel::Entity {
  QEL_ENTITY(Grant);
  QEL_ATTR(U32, requestId);
  QEL_ATTR(GrantResult, result);
  QEL_ATTR(DbKeySize, keySize, dbKeySize160);
  /// In the order granted, and fewer than asked for unless the result is `granted`. A pair goes by its first bank.
  QEL_ATTR(std::vector<U8>, bank);
  /// Raised last.
  QEL_ATTR(U32, version);
};

struct GrantStatus : Qel::Entity {
  QEL_ENTITY(GrantStatus);
  QEL_ENTITIES(TcamReqKey, Grant, grant);
};

}  // namespace VazaVivo
