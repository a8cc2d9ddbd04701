/*
 * Runs a read-back from buffer to answer. The constructor fixes the chip type and core count and,
 * for a command, maps a zeroed DMA buffer; the issuers then enqueue their reads, one batch a call.
 * On a readable FAP they set no counts, so the creator must give each awaited type one through
 * `readQueueIs`. Once the completions have brought these to 0, `processCompletedReadConfig` calls
 * the derived class's `deliver` and releases buffer and socket. The region offsets serve both
 * sides: issuers add them to the DMA address, `entry` to the mapped address.
 */
#include "DuveMivo/chip/ReadConfig.h"

#include <algorithm>

#include "DuveMivo/registers/Cgm.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ippd.h"
#include "DuveMivo/registers/Itpp.h"
#include "platform/duve/Dmamem.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/statedb/AgentCommand.h"

namespace Hardware::Duve::Mivo {
namespace {

using enum CmdType;
using Layout = CliShowConstants;

const Qel::TraceHandle readConfigTrace("MivoReadConfig");

/// How many reads of a type each core has; 0 for a type that is read once.
U8 readsPerCore(CmdType type) {
  switch (type) {
    // One read for sFlow's ingress code and one for its egress code, as `readActionCmdSnifInfo`
    // issues them. These numbers must follow the issuers, because `readQueueIs` caps by them.
    case readIppdStatSampleCodeToCmd: return 2;
    case readIhbSnifActProfile:
    case readSnifActionTable:
    case readItppSniffSysHeaderInfo:
    case readIppdMirrorCodeToCmd:
    case readIppePinfoLlr:
    case readIhpLlMirrorProfile:
    case readTxLlMirrorProfile:
    case readTxMirrorAction:
    case readTxMirrorProfileMapping: return 1;
    default: return 0;
  }
}

}  // namespace

const Qel::TraceHandle& ReadConfig::traceHandle() { return readConfigTrace; }

// The initializers depend on the order in which the members are declared: `chipType_` is looked up
// through `inputs_`, and `readable()` needs `chipType_` before `coreCount_` can be set.
ReadConfig::ReadConfig(Inputs inputs, std::vector<CmdType> awaited, Purpose purpose)
    : inputs_(std::move(inputs)),
      awaited_(std::move(awaited)),
      chipType_(duveStatus().fapRevision(fapId()).chipType()),
      coreCount_(readable() ? std::min(duveStatus().numCores(fapId()), Layout::maxCores) : U8{0}) {
  if (purpose == Purpose::answerCommand) {
    handleInitialized();
  }
}

ReadConfig::~ReadConfig() { release(); }

void ReadConfig::handleInitialized() {
  readBufName_ = Qel::format("DuveMivoReadBuf-{}", reqNum());
  readDmaAddr_ = dmamemAlloc(inputs_.duveStatus, readBufName_, Layout::readBufSize, false);
  QEL_ASSERT_AS(readDmaAddr_ != 0, "physicalAddress");
  readBuf_ = static_cast<U8*>(dmamem_map(readBufName_, 1, 0, 0));
  QEL_ASSERT_AS(readBuf_, "readBuf");
  // An entry that no read has written yet is seen as zeros, not as leftovers of the memory's
  // earlier use.
  std::fill_n(readBuf_, Layout::readBufSize, 0);
}

// Relies on the FAP types being numbered in ascending order. The constructor calls it before
// `coreCount_` is set, so it may use only members declared earlier.
bool ReadConfig::readable() const { return chipTypeToFapType(chipType_) >= fapTypeJericho2; }

std::span<U8> ReadConfig::entry(const ReadRegion& region, U32 index) const {
  // With a region offset of 256 and entries of 16 bytes, index 3 gives bytes 304 to 319. The
  // assertion below checks against the end of the whole buffer, so the caller keeps the index
  // within its region.
  const U32 offset = region.offset + index * region.entryBytes;
  QEL_ASSERT(readBuf_ && offset + region.entryBytes <= Layout::readBufSize);
  return {readBuf_ + offset, region.entryBytes};
}

ReadRegion ReadConfig::ihpLlMirrorProfileRegion(U8 core) const {
  return ReadRegion::of<IhpLlMirrorProfile>(chipType_, Layout::ihpLlMirrorProfileOffset,
                                            Layout::ihpLlMirrorProfileCount, core);
}

ReadRegion ReadConfig::txLlMirrorProfileRegion(U8 core) const {
  return ReadRegion::of<TxLlMirrorProfile>(chipType_, Layout::txLlMirrorProfileOffset, Layout::txLlMirrorProfileCount,
                                           core);
}

ReadRegion ReadConfig::ihbSnifActProfileRegion(U8 core) const {
  return ReadRegion::of<IhbSnifActProfile>(chipType_, Layout::ihbSnifActProfilePlace, Layout::ihbSnifActProfileCount,
                                           core);
}

ReadRegion ReadConfig::snifActionTableRegion(U8 core) const {
  return ReadRegion::of<SnifActionTable>(chipType_, Layout::snifActionTablePlace, Layout::snifActionTableCount, core);
}

ReadRegion ReadConfig::itppSniffSysHeaderInfoRegion(U8 core) const {
  return ReadRegion::of<SnifSysHeaderInfoTable>(chipType_, Layout::itppSniffSysHeaderInfoPlace,
                                                Layout::itppSniffSysHeaderInfoCount, core);
}

ReadRegion ReadConfig::ippePinfoLlrRegion(U8 core) const {
  return ReadRegion::of<IppePinfoLlr>(chipType_, Layout::ippePinfoLlrOffset, Layout::ippePinfoLlrCount, core);
}

ReadRegion ReadConfig::ippdMirrorCodeToCmdRegion(U8 core) const {
  return ReadRegion::of<IppdMirrorCodeToCmd>(chipType_, Layout::ippdMirrorCodeToCmdOffset,
                                             Layout::ippdMirrorCodeToCmdCount, core);
}

void ReadConfig::readQueueIs(CmdType type, U8 count) {
  const U8 perCore = readsPerCore(type);
  // If the buffer has room for 4 cores, a type with two reads per core is capped at 8, so a count
  // of 12 becomes 8. A type with 0 per core keeps its count as given.
  readQueue_.is(type, perCore ? std::min(count, static_cast<U8>(perCore * Layout::maxCores)) : count);
}

U8 ReadConfig::readQueueDel(CmdType type) {
  const U8 count = readQueue_(type);
  readQueue_.del(type);
  return count;
}

bool ReadConfig::issue(const Ring& ring,
                       const std::function<void(SchanAccel::SchanCmds&, const ReadRequest&)>& append) {
  if (!readable()) {
    // No completion will arrive for a FAP that cannot be read, so the awaited counts are zeroed
    // here; `readsComplete` then holds at once and the request can still be finished.
    for (const CmdType type : awaited_) {
      readQueueIs(type, 0);
    }
    return false;
  }
  const auto batch = SchanAccel::schanCmdsFactory();
  append(*batch, {SchanAccel::Fapmask::of(fapId()), inputs_.duveStatus, reqNum(), chipType_});
  cmdBatchEnqHelper(ring, batch);
  return true;
}

void ReadConfig::issuePerCore(const Ring& ring,
                              const std::function<std::vector<Pelto::Ptr<ReadCmd>>(const ReadRequest&, U8)>& make) {
  // `issue` runs the callback before it returns, which is what makes capturing `make` by reference
  // valid.
  issue(ring, [&](SchanAccel::SchanCmds& batch, const ReadRequest& request) {
    for (U8 core = 0; core < coreCount_; ++core) {
      for (const auto& cmd : make(request, core)) {
        cmd->coreInfoIs(localCoreIdToCoreInfo(LocalCoreId(core)));
        batch.cmdEnq(cmd);
      }
    }
  });
}

void ReadConfig::readActionCmdSnifInfo(const Ring& ring, SnifType snifType) {
  issuePerCore(ring, [&](const ReadRequest& request, U8 core) {
    // Needs a read-back that has a buffer: `readDmaAddr_` stays 0 for one that only stores its
    // result.
    const auto at = [&](const ReadRegion& region) { return readDmaAddr_ + region.offset; };
    std::vector<Pelto::Ptr<ReadCmd>> reads{
        snifActionTableReadCmdFactory(request, at(snifActionTableRegion(core)), snifType),
        ihbSnifActProfileReadCmdFactory(request, at(ihbSnifActProfileRegion(core)), snifType)};
    // Sampling and mirroring each add two reads to the two common ones, so on two cores either
    // enqueues eight. The sample-code reads are given no buffer address.
    if (snifType == snifTypeSample_) {
      reads.push_back(ippdStatSampleCodeToCmdReadCmdFactory(request, ingressSflowStatCode));
      reads.push_back(ippdStatSampleCodeToCmdReadCmdFactory(request, egressSflowStatCode));
    } else if (snifType == snifTypeMirror_) {
      reads.push_back(snifSysHeaderInfoTableReadCmdFactory(request, at(itppSniffSysHeaderInfoRegion(core))));
      reads.push_back(ippdMirrorCodeToCmdReadCmdFactory(request, at(ippdMirrorCodeToCmdRegion(core))));
    }
    return reads;
  });
}

void ReadConfig::readTxPortMirrorInfo(const Ring& ring) {
  issuePerCore(ring, [this](const ReadRequest& request, U8 core) {
    return std::vector<Pelto::Ptr<ReadCmd>>{
        txLlMirrorProfileReadCmdFactory(request, readDmaAddr_ + txLlMirrorProfileRegion(core).offset)};
  });
}

void ReadConfig::readTxMirrorProfileMapping(const Ring& ring) {
  issuePerCore(ring, [](const ReadRequest& request, U8) {
    return std::vector<Pelto::Ptr<ReadCmd>>{txMirrorProfileMappingReadCmdFactory(request)};
  });
}

bool ReadConfig::readsComplete() const {
  // An awaited type whose count was never set, or was deleted, has no value, which does not
  // compare equal to 0. It therefore keeps the read-back incomplete.
  const bool complete = std::ranges::all_of(awaited_, [this](CmdType type) { return readQueue(type) == 0; });
  TRACE(8, "readsComplete: {}", complete);
  return complete;
}

void ReadConfig::processCompletedReadConfig() {
  QEL_ASSERT(readsComplete(), "reads not yet complete");
  try {
    // Must come before `release`, which closes the socket that the answer is written to. After a
    // range error the rows already written stand, and the release below still takes place.
    deliver();
  } catch (const Qel::RangeException& error) {
    TRACE(0, "The answer to request {} ends early: {}", reqNum(), error.what());
  }
  release();
}

void ReadConfig::release() {
  // The mapped pointer marks ownership of buffer and socket alike. It is cleared on the first
  // call, so the destructor does nothing after a completed answer, and a read-back without a
  // buffer leaves its socket open.
  if (readBuf_) {
    dmamem_unmap(readBufName_, std::exchange(readBuf_, nullptr), Layout::readBufSize);
    dmamem_free(readBufName_);
    Agent::closeSocket(socket());
  }
}

void ReadConfig::answer(std::string_view text) const { Agent::writeAnswer(socket(), text); }

}  // namespace Hardware::Duve::Mivo
