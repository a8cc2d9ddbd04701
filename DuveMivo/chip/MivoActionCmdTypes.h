#pragma once

#include "platform/duve/DestinationId.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/SnifProfile.h"
#include "platform/duve/SystemHeader.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// What each feature wants of its sniff profiles. These types hold no chip state: the sniff tables read them when a
// writer (ActionCmdConfig.h) runs, and the read-backs decode the chips' tables into them.

namespace Hardware::Duve {
struct FapRevMajorList;
}

/// Makes `T` a sniff action command with the common fields and then its own. It tests true unless it is the default.
#define ACTION_CMD_FIELDS(T, ...)                                                                               \
  QEL_FIELDS(prob, tcValue, dpValue, outlifValue, tcEnable, dpEnable, truncate, ftmhBaseInfo, destinationId,    \
             aseHeaderInfo, pphBaseInfo, fheiInfo, cropEnable, cudType, removeSystemHeaders, sniffAppendMode,   \
             keepIncomingSystemHeaders, headerSize, applicationExtStampEn, applicationExtOffset, appExtType,    \
             tshStampEnable, tshHdrOffset, fheiSize, fheiType, snifCode, snifQualifier, cropPktEn, cropPktSize, \
             allowPadToCropSize __VA_OPT__(, ) __VA_ARGS__);                                                    \
  explicit operator bool() const { return *this != T(); }                                                       \
  bool operator==(const T&) const = default

namespace Hardware::Duve::Mivo {

/// The sample profiles that belong to one feature each. The sniff code in their copies is the same number.
inline constexpr SnifProfile mirrorOnDropSnifProfile{20};
inline constexpr SnifProfile clbSnifProfile{21};

/// What becomes of the copies that one sniff profile takes.
struct MivoActionCmdInfo {
  /// One copy in this many packets; 0 takes none.
  U32 prob = 0;
  U32 tcValue = 0;
  U32 dpValue = 0;
  U32 outlifValue = 0;
  /// Whether `tcValue` and `dpValue` override the packet's own.
  bool tcEnable = false;
  bool dpEnable = false;
  bool truncate = false;
  FtmhBaseInfo ftmhBaseInfo;
  DestinationId destinationId;
  AseHeaderInfo aseHeaderInfo = 0;
  PphBaseInfo pphBaseInfo;
  FheiInfo fheiInfo = 0;
  bool cropEnable = false;
  bool cudType = false;
  bool removeSystemHeaders = false;

  /// The copy gets a new system header, which the fields below describe. Sizes and offsets are in bytes.
  bool sniffAppendMode = false;
  bool keepIncomingSystemHeaders = true;
  U8 headerSize = 0;
  bool applicationExtStampEn = false;
  U8 applicationExtOffset = 0;
  U8 appExtType = 0;
  bool tshStampEnable = false;
  U8 tshHdrOffset = 0;
  FheiSize fheiSize = 0;
  FheiType fheiType = 0;
  U16 snifCode = 0;
  U16 snifQualifier = 0;
  bool cropPktEn = false;
  U16 cropPktSize = 0;
  bool allowPadToCropSize = false;

  ACTION_CMD_FIELDS(MivoActionCmdInfo);
};

struct ActionCmdMirrorInfo : MivoActionCmdInfo {
  /// Gives the copies traffic class 0 and, if `dp`, drop precedence 0.
  void setTcDp(bool dp);

  /// The command takes effect only if it is stored under this profile.
  SnifProfile mirrorProfile;
  Vorin::IntfId destIntf;
  bool counterPtr0Enable = false;
  U32 outboundProb = 0;
  bool stampDsp = false;

  ACTION_CMD_FIELDS(ActionCmdMirrorInfo, mirrorProfile, destIntf, counterPtr0Enable, outboundProb, stampDsp);
};

/// It takes effect only if it is stored under the key (`cmdMaskSflowConfig`, `statisticsCmd`).
struct ActionCmdSflowInfo : MivoActionCmdInfo {
  explicit ActionCmdSflowInfo(Pelto::Ptr<const FapRevMajorList> fapRevMajors);
  ActionCmdSflowInfo() : ActionCmdSflowInfo(nullptr) {}

  Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
  SchanAccel::Fapmask cmdMaskSflowConfig;
  /// The code, and the profile that it selects.
  U16 statisticsCode = 0;
  U8 statisticsCmd = 0;

  ACTION_CMD_FIELDS(ActionCmdSflowInfo, fapRevMajorList, cmdMaskSflowConfig, statisticsCode, statisticsCmd);
};

struct ActionCmdPostcardInfo : MivoActionCmdInfo {
  ActionCmdPostcardInfo();

  U16 statisticsCode = 0;
  U8 statisticsCmd = 0;

  ACTION_CMD_FIELDS(ActionCmdPostcardInfo, statisticsCode, statisticsCmd);
};

struct ActionCmdMirrorOnDropInfo : MivoActionCmdInfo {
  ActionCmdMirrorOnDropInfo();

  ACTION_CMD_FIELDS(ActionCmdMirrorOnDropInfo);
};

struct ActionCmdClbInfo : MivoActionCmdInfo {
  explicit ActionCmdClbInfo(Pelto::Ptr<const FapRevMajorList> fapRevMajors);
  ActionCmdClbInfo() : ActionCmdClbInfo(nullptr) {}

  Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
  /// The FAPs that sample.
  SchanAccel::Fapmask cmdMaskClbConfig;

  ACTION_CMD_FIELDS(ActionCmdClbInfo, fapRevMajorList, cmdMaskClbConfig);
};

struct SflowActionCmdKey {
  SchanAccel::Fapmask sflowCmdFapMask;
  SnifProfile sflowProfileId;

  QEL_FIELDS(sflowCmdFapMask, sflowProfileId);
  std::strong_ordering operator<=>(const SflowActionCmdKey&) const = default;
};

/// The commands of one feature, whose profiles are all of one type.
struct MivoSnifActionCmds : Qel::Entity {
  QEL_ENTITY(MivoSnifActionCmds);
  QEL_ATTR(SnifType, snifType, snifTypeNone_);
};

struct MirrorActionCmds : MivoSnifActionCmds {
  QEL_ENTITY(MirrorActionCmds, MivoSnifActionCmds);
  QEL_MAP(SnifProfile, ActionCmdMirrorInfo, actionCmd);
};

struct SflowActionCmds : MivoSnifActionCmds {
  QEL_ENTITY(SflowActionCmds, MivoSnifActionCmds);
  QEL_MAP(SflowActionCmdKey, ActionCmdSflowInfo, actionCmd);
};

struct PostcardActionCmds : MivoSnifActionCmds {
  QEL_ENTITY(PostcardActionCmds, MivoSnifActionCmds);
  QEL_ATTR(ActionCmdPostcardInfo, actionCmd);
};

struct MirrorOnDropActionCmds : MivoSnifActionCmds {
  QEL_ENTITY(MirrorOnDropActionCmds, MivoSnifActionCmds);
  QEL_ATTR(ActionCmdMirrorOnDropInfo, actionCmd);
};

struct ClbActionCmds : MivoSnifActionCmds {
  QEL_ENTITY(ClbActionCmds, MivoSnifActionCmds);
  QEL_ATTR(ActionCmdClbInfo, actionCmd);
};

/// One core's egress mirror action register: the raw bits of each TX mirror profile.
struct TxMirrorActionInfo {
  U8 coreId = 0;
  std::map<U8, U64> profileById{};

  QEL_FIELDS(coreId, profileById);
  bool operator==(const TxMirrorActionInfo&) const = default;
};

/// One core's map from TX mirror profile to the sniff profile of its session.
struct TxMirrorProfileMappingInfo {
  U8 coreId = 0;
  std::map<U8, U16> txProfileGlobalIdMapping{};

  QEL_FIELDS(coreId, txProfileGlobalIdMapping);
  bool operator==(const TxMirrorProfileMappingInfo&) const = default;
};

}  // namespace Hardware::Duve::Mivo

#undef ACTION_CMD_FIELDS
