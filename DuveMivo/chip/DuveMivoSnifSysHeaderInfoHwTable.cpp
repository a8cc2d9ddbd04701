#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"

#include <algorithm>

#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/registers/Itpp.h"
#include "platform/duve/StatusQueries.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoSnifSysHeaderInfoHwTable");

namespace Hardware::Duve::Mivo {
namespace {

/// The Jericho3 chips that build accelerated sFlow datagrams from samples of one fixed size.

SnifSysHeaderInfoTable openEntry(std::string_view className, U8* buf, ChipType chipType, U32 len,
                                 const SnifActionIndex& index, U8 variant) {
  TRACE(8, "{}::setSnifSysHeaderInfoFields chipType = {} dataLen = {} index = {} variant = {}", className, chipType,
        len, index, variant);
  return SnifSysHeaderInfoTable(chipType, buf, static_cast<U16>(len), false, variant);
}

void overwriteJerichoFtmh(SnifSysHeaderInfoTable& entry, const FtmhBaseInfo& ftmh) {
  entry.jTmActionTypeIs(ftmh.tmActionType);
  entry.jTmActionTypeEnMask();
  entry.jMcidOrOutlifIs(ftmh.mcidOrOutlif);
  if (ftmh.mcidOrOutlif != 0) {
    entry.jMcidOrOutlifEnMask();
  }
  entry.jTrafficClassIs(ftmh.trafficClassValid ? ftmh.trafficClass : 0);
  ftmh.trafficClassValid ? entry.jTrafficClassEnMask() : entry.jTrafficClassEnIs(0);
}

void overwriteFtmh(SnifSysHeaderInfoTable& entry, const FtmhBaseInfo& ftmh) {
  entry.tmActionTypeIs(ftmh.tmActionType);
  entry.tmActionTypeEnMask();
  entry.mcidOrMcrepidxOrOutlifIs(ftmh.mcidOrOutlif);
  if (ftmh.mcidOrOutlif != 0) {
    entry.mcidOrMcrepidxOrOutlifEnMask();
  }
  entry.trafficClassIs(ftmh.trafficClassValid ? ftmh.trafficClass : 0);
  ftmh.trafficClassValid ? entry.trafficClassEnMask() : entry.trafficClassEnIs(0);
}

/// The copy keeps its system headers, which have the first generation's layout while the system holds such a chip.
void assignCommonSnifSysHeaderInfoHwTableFields(SnifSysHeaderInfoTable& entry, const FtmhBaseInfo& ftmh,
                                                const Status& status) {
  entry.keepIncomingSystemHeadrsIs(1);
  isJerichoMode(status) ? overwriteJerichoFtmh(entry, ftmh) : overwriteFtmh(entry, ftmh);
}

void assignAppendFields(SnifSysHeaderInfoTable& entry, const MivoActionCmdInfo& cmd, const FtmhBaseInfo& ftmh) {
  entry.keepIncomingSystemHeadrsIs(cmd.keepIncomingSystemHeaders);
  entry.sniffAppendModeIs(1);
  entry.headerSizeIs(cmd.headerSize);
  entry.applicationExtStampEnableIs(cmd.applicationExtStampEn);
  entry.applicationExtOffsetIs(cmd.applicationExtOffset);
  entry.appExtTypeIs(cmd.appExtType);
  entry.tshStampEnableIs(cmd.tshStampEnable);
  entry.tshHdrOffsetIs(cmd.tshHdrOffset);
  entry.newSystemHeaderIs(NewSystemHeader{ftmh, cmd.aseHeaderInfo, cmd.pphBaseInfo}.headerVal());
}

/// For a feature whose one command is a sample in append mode.
template <class ActionCmds>
void assignSampleFields(SnifSysHeaderInfoTable& entry, const ActionCmds& cmds, std::string_view cmdsName) {
  QEL_ASSERT_AS(
      cmds.snifType() == snifTypeSample_,
      Qel::format("{}()->snifType() == snifTypeSample_ && \"This is only valid for snif type sample\"", cmdsName));
  const MivoActionCmdInfo& cmd = cmds.actionCmd();
  QEL_ASSERT_AS(cmd.sniffAppendMode, "snifInfo.sniffAppendMode() && \"This is only valid for append mode\"");
  assignAppendFields(entry, cmd, cmd.ftmhBaseInfo);
}

/// A mixed system also holds chips whose entries have no crop fields.
bool cropsSamples(const SnifSysHeaderInfoTable& entry, const Status& status) {
  return jericho3FppSflowAccel(status) && entry.isCropPktEnValid();
}

}  // namespace

U32 widestMirrorOutlif(const Status& status) {
  // Both fields have one width on every chip.
  const SnifSysHeaderInfoTable::WithStorage entry(MetaInfo::knownChips.front());
  const U16 overwritten = isJerichoMode(status) ? entry.jMcidOrOutlifLen() : entry.mcidOrMcrepidxOrOutlifLen();
  const int bits = std::min<int>(overwritten, NewSystemHeader::mcidOrOutlifBits);
  return static_cast<U32>((U64{1} << bits) - 1);
}

void MirrorSnifSysHeaderInfoHwTable::setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len,
                                                                const SnifActionIndex& index, U8 variant) const {
  auto entry = openEntry("MirrorSnifSysHeaderInfoHwTable", buf, chipType, len, index, variant);
  const ActionCmdMirrorInfo cmd = actionCmd(index);
  if (!cmd.sniffAppendMode) {
    assignCommonSnifSysHeaderInfoHwTableFields(entry, cmd.ftmhBaseInfo, *duveStatus());
    return;
  }
  FtmhBaseInfo ftmh = cmd.ftmhBaseInfo;
  ftmh.mcidOrOutlif = cmd.outlifValue;
  ftmh.trafficClass = static_cast<U8>(cmd.tcValue);
  ftmh.trafficClassValid = cmd.tcEnable;
  assignAppendFields(entry, cmd, ftmh);
}

void SflowSnifSysHeaderInfoHwTable::setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len,
                                                               const SnifActionIndex& index, U8 variant) const {
  auto entry = openEntry("SflowSnifSysHeaderInfoHwTable", buf, chipType, len, index, variant);
  const ActionCmdSflowInfo cmd = actionCmd(index);
  if (!cmd.sniffAppendMode) {
    assignCommonSnifSysHeaderInfoHwTableFields(entry, cmd.ftmhBaseInfo, *duveStatus());
    return;
  }
  assignAppendFields(entry, cmd, cmd.ftmhBaseInfo);
  if (cropsSamples(entry, *duveStatus())) {
    entry.cropPktEnIs(cmd.cropPktEn);
    entry.cropPktSizeIs(cmd.cropPktSize);
    entry.allowPadToCropSizeIs(cmd.allowPadToCropSize);
  }
}

void PostcardSnifSysHeaderInfoHwTable::setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len,
                                                                  const SnifActionIndex& index, U8 variant) const {
  auto entry = openEntry("PostcardSnifSysHeaderInfoHwTable", buf, chipType, len, index, variant);
  assignCommonSnifSysHeaderInfoHwTableFields(entry, actionCmd(index).ftmhBaseInfo, *duveStatus());
}

void MirrorOnDropSnifSysHeaderInfoHwTable::setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len,
                                                                      const SnifActionIndex& index, U8 variant) const {
  auto entry = openEntry("MirrorOnDropSnifSysHeaderInfoHwTable", buf, chipType, len, index, variant);
  assignSampleFields(entry, *actionCmds(), "mirrorOnDropActionCmds");
}

void ClbSnifSysHeaderInfoHwTable::setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len,
                                                             const SnifActionIndex& index, U8 variant) const {
  auto entry = openEntry("ClbSnifSysHeaderInfoHwTable", buf, chipType, len, index, variant);
  assignSampleFields(entry, *actionCmds(), "clbActionCmds");
}

}  // namespace Hardware::Duve::Mivo
