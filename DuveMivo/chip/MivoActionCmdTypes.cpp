#include "DuveMivo/chip/MivoActionCmdTypes.h"

#include "platform/duve/StatusQueries.h"
#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {
namespace {

/// Has the chip stamp the application extension and the timestamp header of a 39-byte system header.
void stampHeader(MivoActionCmdInfo& cmd, U8 appExtType, U8 tshHdrOffset) {
  cmd.headerSize = 39;
  cmd.applicationExtStampEn = true;
  cmd.applicationExtOffset = 13;
  cmd.appExtType = appExtType;
  cmd.tshStampEnable = true;
  cmd.tshHdrOffset = tshHdrOffset;
}

/// The defaults of a copy that goes to a collector of flow samples.
void setCollectorDefaults(MivoActionCmdInfo& cmd) {
  cmd.tcEnable = true;
  cmd.dpEnable = true;
  stampHeader(cmd, /*appExtType=*/3, /*tshHdrOffset=*/22);
}

/// The defaults of a copy whose receiver tells from the FHEI which profile took it.
void setSnifCodeDefaults(MivoActionCmdInfo& cmd, SnifProfile profile) {
  cmd.sniffAppendMode = true;
  stampHeader(cmd, /*appExtType=*/0, /*tshHdrOffset=*/19);
  cmd.fheiSize = 1;
  cmd.fheiType = 5;
  cmd.snifCode = profile;
}

}  // namespace

void ActionCmdMirrorInfo::setTcDp(bool dp) {
  tcValue = 0;
  tcEnable = true;
  dpEnable = dp;
  if (dp) {
    dpValue = 0;
  }
}

ActionCmdSflowInfo::ActionCmdSflowInfo(Pelto::Ptr<const FapRevMajorList> fapRevMajors)
    : fapRevMajorList(std::move(fapRevMajors)) {
  setCollectorDefaults(*this);
}

ActionCmdPostcardInfo::ActionCmdPostcardInfo() { setCollectorDefaults(*this); }

ActionCmdMirrorOnDropInfo::ActionCmdMirrorOnDropInfo() { setSnifCodeDefaults(*this, mirrorOnDropSnifProfile); }

ActionCmdClbInfo::ActionCmdClbInfo(Pelto::Ptr<const FapRevMajorList> fapRevMajors)
    : fapRevMajorList(std::move(fapRevMajors)) {
  tcEnable = true;
  dpEnable = true;
  setSnifCodeDefaults(*this, clbSnifProfile);
}

QEL_DEFINE(MivoSnifActionCmds);

#define DEFINE_ACTION_CMDS(T, type)                                                   \
  T::T(Qel::String entityName) : QelBase(std::move(entityName)) { snifTypeIs(type); } \
  T::~T() = default;                                                                  \
  QEL_DEFINE_TYPE(T)

DEFINE_ACTION_CMDS(MirrorActionCmds, snifTypeMirror_);
DEFINE_ACTION_CMDS(SflowActionCmds, snifTypeSample_);
DEFINE_ACTION_CMDS(PostcardActionCmds, snifTypeSnoop_);
DEFINE_ACTION_CMDS(MirrorOnDropActionCmds, snifTypeSample_);
DEFINE_ACTION_CMDS(ClbActionCmds, snifTypeSample_);

}  // namespace Hardware::Duve::Mivo
