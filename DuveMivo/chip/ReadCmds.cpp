/*
 * Builds the commands that read a chip's mirroring and sampling state, and takes apart their
 * replies. A command's constructor fills in a descriptor, and `ReadCmd` does the rest from that:
 * with an entry count it asks for a run of entries in DMA memory, without one for a single entry
 * or register in the reply. The message is filled first; when the reply comes, `readRespFromBuf`
 * hands a good image to `decode`, which keeps the values in the command's own fields. Bulk data is
 * not looked at here.
 */
#include "DuveMivo/chip/ReadCmds.h"

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/SchanUtils.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ippd.h"
#include "DuveMivo/registers/Ire.h"

namespace Hardware::Duve::Mivo {
namespace {

using enum CmdType;
using Message = SchanAccel::schan_xmsg_user_;

const Qel::TraceHandle& traceHandle() { return cmdRingTrace; }

}  // namespace

// The catalogue lookup is dereferenced at once, so the descriptor's class name has to be one that
// the catalogue holds. The class found is kept by reference and must outlive the command.
ReadCmd::ReadCmd(const ReadRequest& request, const Descriptor& descriptor)
    : DuveMivoSchanCmd(request.fapmask, request.duveStatus, descriptor.cmdType),
      descriptor_(descriptor),
      accessorClass_(*AsicUtils::Catalogue::find(descriptor.accessorClass)),
      reqNum_(request.reqNum),
      chipType_(request.chipType) {}

// This length also bounds how much of the message `fillSchanCmdlet` clears.
U32 ReadCmd::dwc_write() const { return isBulk() ? Message::bulkReadWords : Message::readWords; }

// A bulk read expects no words in the reply, since its data goes to DMA memory. A single read
// expects the words ahead of the image plus the width of the entry or register on this chip, so a
// width of 3 gives `replyImageWord` + 3.
U32 ReadCmd::duve_dwc_read(const FapRevision& fapRev) const {
  return isBulk() ? 0 : Message::replyImageWord + accessorClass_.create(fapRev.chipType())->width();
}

void ReadCmd::fillSchanCmdlet(Message* msg, const FapRevision& fapRev, U8 coreId) const {
  const ChipType chip = fapRev.chipType();
  traceFill(descriptor_.className, msg, chip, coreId);
  // Clearing comes before the generation test, so a FAP whose type ranks below Jericho2 is left
  // with an all-zero message, and on the others no stale word survives where the fill helpers
  // write nothing.
  std::fill_n(msg->word.begin(), dwc_write(), 0);
  if (fapRev.fapType() < fapTypeJericho2) {
    return;
  }
  const auto accessor = accessorClass_.create(chip, descriptor_.variant);
  // Tested before `isTable()`, because a bulk read of a table would otherwise be sent as a read of
  // one entry.
  if (isBulk()) {
    fillBulkCmd(accessor.get(), this, msg, SchanAccel::opcodeBulkRead, descriptor_.entry, descriptor_.arrayIndex,
                descriptor_.dmaAddr, descriptor_.numEntries, chip, coreId);
  } else if (accessor->isTable()) {
    tableInitAndFillCmd(accessor.get(), this, msg, SchanAccel::opcodeTableRead, descriptor_.entry, 0, coreId);
  } else {
    fillRegisterReadCmd(accessor.get(), this, msg, coreId, descriptor_.assertion);
  }
}

void ReadCmd::readRespFromBuf(U8* reply) {
  if (isBulk()) {
    return;
  }
  TRACE(8, "Msg buf = {}", addressText(reply));
  // The null test has to come first, since the error check is given the pointer. A null reply and
  // an error reply take the same path, on which `decode` is not called and the fields keep their
  // initial values.
  if (reply && !SchanAccel::replyHasError(headerFormat(), reply)) {
    // `wordBytes` turns the image's word offset into bytes. The span runs to the end of the
    // message, so it may be longer than the entry.
    decode(std::span(reply, Message::size).subspan(Message::replyImageWord * SchanAccel::wordBytes));
  } else {
    // The format comes from the descriptor at run time, so the compiler cannot check it: an
    // `errorText` has to suit these three arguments in this order, and a single read has to set
    // one.
    TRACE(2, fmt::runtime(descriptor_.errorText), fapmask().firstFapId(), fapmask().fapIds().size(), coreInfo());
  }
}

// The sniff type picks the accessor's variant here, whereas the action table below takes it as an
// array index. The command also keeps it, because the decoder needs it to tell mirror profiles
// from sample profiles.
IhbSnifActProfileReadCmd::IhbSnifActProfileReadCmd(const ReadRequest& request, U64 dmaAddr, SnifType type)
    : ReadCmd(request, {.className = "IhbSnifActProfileReadCmd",
                        .cmdType = readIhbSnifActProfile,
                        .accessorClass = "IhbSnifActProfile",
                        .variant = type,
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}),
      snifType(type) {}

SnifActionTableReadCmd::SnifActionTableReadCmd(const ReadRequest& request, U64 dmaAddr, SnifType type)
    : ReadCmd(request, {.className = "SnifActionTableReadCmd",
                        .cmdType = readSnifActionTable,
                        .accessorClass = "SnifActionTable",
                        .arrayIndex = type,
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}),
      snifType(type) {}

// The run starts at 64 and so covers entries 64 to 95.
SnifSysHeaderInfoTableReadCmd::SnifSysHeaderInfoTableReadCmd(const ReadRequest& request, U64 dmaAddr)
    : ReadCmd(request, {.className = "SnifSysHeaderInfoTableReadCmd",
                        .cmdType = readItppSniffSysHeaderInfo,
                        .accessorClass = "SnifSysHeaderInfoTable",
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}) {}

IhpLlMirrorProfileReadCmd::IhpLlMirrorProfileReadCmd(const ReadRequest& request, U64 dmaAddr)
    : ReadCmd(request, {.className = "IhpLlMirrorProfileReadCmd",
                        .cmdType = readIhpLlMirrorProfile,
                        .accessorClass = "IhpLlMirrorProfile",
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}) {}

TxLlMirrorProfileReadCmd::TxLlMirrorProfileReadCmd(const ReadRequest& request, U64 dmaAddr)
    : ReadCmd(request, {.className = "TxLlMirrorProfileReadCmd",
                        .cmdType = readTxLlMirrorProfile,
                        .accessorClass = "TxLlMirrorProfile",
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}) {}

IppePinfoLlrReadCmd::IppePinfoLlrReadCmd(const ReadRequest& request, U64 dmaAddr)
    : ReadCmd(request, {.className = "IppePinfoLlrReadCmd",
                        .cmdType = readIppePinfoLlr,
                        .accessorClass = "IppePinfoLlr",
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}) {}

// Covers codes 0 to 511; the position of an entry is its mirror code.
IppdMirrorCodeToCmdReadCmd::IppdMirrorCodeToCmdReadCmd(const ReadRequest& request, U64 dmaAddr)
    : ReadCmd(request, {.className = "IppdMirrorCodeToCmdReadCmd",
                        .cmdType = readIppdMirrorCodeToCmd,
                        .accessorClass = "IppdMirrorCodeToCmd",
                        .entry = startIndex,
                        .numEntries = numEntries,
                        .dmaAddr = dmaAddr}) {}

// Leaving `numEntries` at 0 makes this a read of one entry, with the code as entry number. The
// code is kept because `decode` takes just the command from the reply, and the two are later
// stored together.
IppdStatSampleCodeToCmdReadCmd::IppdStatSampleCodeToCmdReadCmd(const ReadRequest& request, U16 code)
    : ReadCmd(request,
              {.className = "IppdStatSampleCodeToCmdReadCmd",
               .cmdType = readIppdStatSampleCodeToCmd,
               .accessorClass = "IppdStatSampleCodeToCmd",
               .entry = code,
               .errorText = "Error reading from IppdStatSampleCodeToCmd, firstFapId: {} numFaps: {}, coreInfo: {}"}),
      statisticsCode(code) {}

void IppdStatSampleCodeToCmdReadCmd::decode(std::span<U8> image) {
  statisticsCmd = viewOf<IppdStatSampleCodeToCmd>(chipType(), image).statSamplingCommand();
  TRACE(8, "IppdStatSampleCodeToCmd Read Cmd: {} for code {}", statisticsCmd, statisticsCode);
}

TxMirrorActionReadCmd::TxMirrorActionReadCmd(const ReadRequest& request)
    : ReadCmd(request, {.className = "TxMirrorActionReadCmd",
                        .cmdType = readTxMirrorAction,
                        .accessorClass = "TxMirrorAction",
                        .errorText = "Error reading from TxMirrorAction, firstFapId: {}, numFaps: {}, coreInfo: {}",
                        .assertion = "txMirrorAction.getSchanAddress( schanAddr, accType, dstBlk, coreId, 0 )"}) {}

void TxMirrorActionReadCmd::decode(std::span<U8> image) {
  const auto actions = viewOf<TxMirrorAction>(chipType(), image);
  // One register holds the profiles of all the ids, so a good reply fills the map completely.
  // After a failed read it stays empty, and `ofEveryTxProfile` later supplies the zeros.
  for (U8 id = 0; id < txMirrorProfileCount; ++id) {
    profileById[id] = actions.profileById(id);
    TRACE(8, "TxMirrorAction Read Cmd: profileId {} profile {}", id, profileById[id]);
  }
}

TxMirrorProfileMappingReadCmd::TxMirrorProfileMappingReadCmd(const ReadRequest& request)
    : ReadCmd(request,
              {.className = "TxMirrorProfileMappingReadCmd",
               .cmdType = readTxMirrorProfileMapping,
               .accessorClass = "TxMirrorProfileMapping",
               .errorText = "Error reading from TxMirrorProfileMapping, firstFapId: {}, numFapse: {}, coreInfo: {}",
               .assertion = "txMirrorProfileMapping.getSchanAddress( schanAddr, accType, dstBlk, coreId, 0 )"}) {}

void TxMirrorProfileMappingReadCmd::decode(std::span<U8> image) {
  const auto mapping = viewOf<TxMirrorProfileMapping>(chipType(), image);
  for (U8 id = 0; id < txMirrorProfileCount; ++id) {
    txProfileGlobalIdMapping[id] = mapping.txProfileGlobalIdMapping(id);
    TRACE(8, "TxMirrorProfileMapping Read Cmd: profileId {} globalId {}", id, txProfileGlobalIdMapping[id]);
  }
}

IreIntfBaseAddrConfigReadCmd::IreIntfBaseAddrConfigReadCmd(const ReadRequest& request)
    : ReadCmd(request, {.className = "IreIntfBaseAddrConfigReadCmd",
                        .cmdType = readIreIntfBaseAddrConfig,
                        .accessorClass = "IreIntfConfig",
                        .errorText = "Error reading from IreIntfConfig, firstFapId: {}, numFaps: {}, coreInfo: {}",
                        .assertion = "ireIntfConfig.getSchanAddress( schanAddr, accType, dstBlk, coreId, 0 )"}) {}

void IreIntfBaseAddrConfigReadCmd::decode(std::span<U8> image) {
  const auto config = viewOf<IreIntfConfig>(chipType(), image);
  // After a failed read both keep the 0 they were declared with.
  interfaceEgqPri0BaseAddr = config.interfaceEgqPri0BaseAddr();
  interfaceEgqPri1BaseAddr = config.interfaceEgqPri1BaseAddr();
  TRACE(8, "IreIntfConfig Read Cmd: interfaceEgqPri0BaseAddr: {} interfaceEgqPri1BaseAddr: {}",
        interfaceEgqPri0BaseAddr, interfaceEgqPri1BaseAddr);
}

// The factories make a new command on each call and hand it over in shared ownership. The bulk
// ones pass `dmaAddr` on as it is: the memory behind it is the caller's to provide and must stay
// in place until the read is done.
Pelto::Ptr<IhbSnifActProfileReadCmd> ihbSnifActProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr,
                                                                     SnifType type) {
  return std::make_shared<IhbSnifActProfileReadCmd>(request, dmaAddr, type);
}
Pelto::Ptr<SnifActionTableReadCmd> snifActionTableReadCmdFactory(const ReadRequest& request, U64 dmaAddr,
                                                                 SnifType type) {
  return std::make_shared<SnifActionTableReadCmd>(request, dmaAddr, type);
}
Pelto::Ptr<SnifSysHeaderInfoTableReadCmd> snifSysHeaderInfoTableReadCmdFactory(const ReadRequest& request,
                                                                               U64 dmaAddr) {
  return std::make_shared<SnifSysHeaderInfoTableReadCmd>(request, dmaAddr);
}
Pelto::Ptr<IhpLlMirrorProfileReadCmd> ihpLlMirrorProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr) {
  return std::make_shared<IhpLlMirrorProfileReadCmd>(request, dmaAddr);
}
Pelto::Ptr<TxLlMirrorProfileReadCmd> txLlMirrorProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr) {
  return std::make_shared<TxLlMirrorProfileReadCmd>(request, dmaAddr);
}
Pelto::Ptr<IppePinfoLlrReadCmd> ippePinfoLlrReadCmdFactory(const ReadRequest& request, U64 dmaAddr) {
  return std::make_shared<IppePinfoLlrReadCmd>(request, dmaAddr);
}
Pelto::Ptr<IppdMirrorCodeToCmdReadCmd> ippdMirrorCodeToCmdReadCmdFactory(const ReadRequest& request, U64 dmaAddr) {
  return std::make_shared<IppdMirrorCodeToCmdReadCmd>(request, dmaAddr);
}
// Takes a code in place of a DMA address, so reading several codes needs as many commands.
Pelto::Ptr<IppdStatSampleCodeToCmdReadCmd> ippdStatSampleCodeToCmdReadCmdFactory(const ReadRequest& request, U16 code) {
  return std::make_shared<IppdStatSampleCodeToCmdReadCmd>(request, code);
}
Pelto::Ptr<TxMirrorActionReadCmd> txMirrorActionReadCmdFactory(const ReadRequest& request) {
  return std::make_shared<TxMirrorActionReadCmd>(request);
}
Pelto::Ptr<TxMirrorProfileMappingReadCmd> txMirrorProfileMappingReadCmdFactory(const ReadRequest& request) {
  return std::make_shared<TxMirrorProfileMappingReadCmd>(request);
}
Pelto::Ptr<IreIntfBaseAddrConfigReadCmd> ireIntfBaseAddrConfigReadCmdFactory(const ReadRequest& request) {
  return std::make_shared<IreIntfBaseAddrConfigReadCmd>(request);
}

}  // namespace Hardware::Duve::Mivo
