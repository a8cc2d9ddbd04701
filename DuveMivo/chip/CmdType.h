#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

// clang-format off
#define MIVO_CMD_TYPES(X) \
  X(none) X(readCdmacRsvMask) X(readCdmacRxMaxSize) \
  X(readCfgMapSniffToMirrorAction) X(readClmacRxMaxSize) X(readClportMacRsvMask) \
  X(readIhbSnifActProfile) X(readIhpLlMirrorProfile) X(readIppdMirrorCodeToCmd) \
  X(readIppdStatSampleCodeToCmd) X(readIppeLlrPtcTable) X(readIreIntfBaseAddrConfig) \
  X(readItppSniffSysHeaderInfo) X(readMirrQpToChannelMap) X(readSnifActionTable) \
  X(readTxLlMirrorProfile) X(readTxMirrorAction) X(readTxMirrorProfileMapping) \
  X(writeCdmacRsvMask) X(writeCdmacRxMaxSize) X(writeCfgMapSniffToMirrorAction) \
  X(writeClmacRxMaxSize) X(writeClportMacRsvMask) X(writeEtppbTrapsPerPortWriteCmd) \
  X(writeIhbSnifActProfile) X(writeIhpLlMirrorProfile) X(writeIppdMirrorCodeToCmd) \
  X(writeIppdStatSampleCodeToCmd) X(writeIppeLlrPtcTable) X(writeIreIntfBaseAddrConfig) \
  X(writeItppSniffSysHeaderInfo) X(writeMirrQpToChannelMap) X(writeSnifActionTable) \
  X(writeTxLlMirrorProfile) X(writeTxMirrorAction) X(writeTxMirrorProfileMapping) \
  X(readIppePinfoLlr)
// clang-format on

/// What a chip command does, numbered from 0 in the order above. Replies are routed by it, and errors judged, so a new
/// kind goes at the end, where it moves no number.
enum class CmdType : U8 {
#define MIVO_ENUMERATOR(name) name,
  MIVO_CMD_TYPES(MIVO_ENUMERATOR)
#undef MIVO_ENUMERATOR
};

inline Pelto::String enumName(CmdType cmdType) {
#define MIVO_NAME(name) #name,
  constexpr const char* names[] = {MIVO_CMD_TYPES(MIVO_NAME)};
#undef MIVO_NAME
  const auto number = static_cast<U8>(cmdType);
  return number < std::size(names) ? names[number] : std::to_string(number);
}

#undef MIVO_CMD_TYPES

}  // namespace Hardware::Duve::Mivo
