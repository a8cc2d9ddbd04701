#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"

#include "DuveMivo/registers/Cgm.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoSnifActionHwTable");

namespace Hardware::Duve::Mivo {
namespace {

SnifActionTable openEntry(std::string_view className, U8* buf, ChipType chipType, U32 len,
                          const SnifActionIndex& index) {
  TRACE(8,
        "virtual void Hardware::Duve::Mivo::{}::setSnifActionFields(U8*, Hardware::ChipType, U32, "
        "const Hardware::Duve::SnifActionIndex&) const chipType = {} dataLen = {} index = {}",
        className, chipType, len, index);
  return SnifActionTable(chipType, buf, static_cast<U16>(len));
}

void assignCommonSnifActionFields(SnifActionTable& entry, const MivoActionCmdInfo& cmd) {
  entry.tcIs(static_cast<U8>(cmd.tcValue));
  entry.tcOwIs(cmd.tcEnable);
  entry.dpIs(static_cast<U8>(cmd.dpValue));
  entry.dpOwIs(cmd.dpEnable);
  entry.destinationIs(cmd.destinationId.encodedDestId(chipTypeToFapType(entry.chipType())));
  if (entry.isDestinationOwValid()) {
    entry.destinationOwIs(1);
  }
}

}  // namespace

void MirrorSnifActionHwTable::setSnifActionFields(U8* buf, ChipType chipType, U32 len,
                                                  const SnifActionIndex& index) const {
  SnifActionTable entry = openEntry("MirrorSnifActionHwTable", buf, chipType, len, index);
  const ActionCmdMirrorInfo cmd = actionCmd(index);
  assignCommonSnifActionFields(entry, cmd);
  entry.cropIs(cmd.truncate);
  entry.removeSystemHeadersIs(cmd.removeSystemHeaders);
}

void SflowSnifActionHwTable::setSnifActionFields(U8* buf, ChipType chipType, U32 len,
                                                 const SnifActionIndex& index) const {
  SnifActionTable entry = openEntry("SflowSnifActionHwTable", buf, chipType, len, index);
  const ActionCmdSflowInfo cmd = actionCmd(index);
  entry.cropIs(cmd.cropEnable);
  entry.typeIs(cmd.cropEnable && cmd.cudType);
  entry.removeSystemHeadersIs(cmd.cropEnable && cmd.removeSystemHeaders);
  assignCommonSnifActionFields(entry, cmd);
}

void PostcardSnifActionHwTable::setSnifActionFields(U8* buf, ChipType chipType, U32 len,
                                                    const SnifActionIndex& index) const {
  SnifActionTable entry = openEntry("PostcardSnifActionHwTable", buf, chipType, len, index);
  assignCommonSnifActionFields(entry, actionCmd(index));
}

void ClbSnifActionHwTable::setSnifActionFields(U8* buf, ChipType chipType, U32 len,
                                               const SnifActionIndex& index) const {
  SnifActionTable entry = openEntry("ClbSnifActionHwTable", buf, chipType, len, index);
  const ActionCmdClbInfo cmd = actionCmd(index);
  entry.cropIs(cmd.cropEnable);
  entry.typeIs(cmd.cudType);
  entry.removeSystemHeadersIs(cmd.removeSystemHeaders);
  assignCommonSnifActionFields(entry, cmd);
}

}  // namespace Hardware::Duve::Mivo
