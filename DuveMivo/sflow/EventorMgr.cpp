/*
 * Programs the Eventor blocks of a FAP by turning each operation into one batch of write commands
 * on a shared command ring. The methods are const and keep no record of what was written, so a
 * repeated call simply writes again. Several of them write a common value for all builders or
 * contexts first and then replace it for the v6 or expanded sample ones, which makes the order
 * inside a batch part of the result. Only the bring-up step looks up the FAP's port and core; the
 * others take the FAP as given. Clearing writes zeros over most of what the other methods set up.
 */
#include "DuveMivo/sflow/EventorMgr.h"

#include "DuveMivo/sflow/EventorSchanTypes.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("EventorMgr");

using SchanAccel::Fapmask;

constexpr U8 rxHeaderSize = 16;
constexpr U8 timestampSelect = 1;
constexpr U8 evpckHeaderSize = 12;
constexpr U32 stackHalfBytes = 64;

/// The commands of one operation, for one FAP, enqueued as one batch.
class FapBatch {
 public:
  // The reach goes to each factory that `add` calls and defaults to the served engines;
  // `clearEngine` is the one caller here that widens it.
  FapBatch(FapId fap, const Pelto::Ptr<const Status>& status, EventorReach reach = EventorReach::servedEngines)
      : fapmask_(Fapmask::of(fap)), status_(status), reach_(reach), batch_(SchanAccel::schanCmdsFactory()) {}

  // Calls the factory with the FAP mask and status in front of the caller's arguments and the
  // reach behind them, so a factory used here has to take its parameters in that order. Commands
  // keep the order in which they are added.
  template <class Factory, class... Args>
  void add(Factory factory, const Args&... args) {
    batch_->cmdEnq(factory(fapmask_, status_, args..., reach_));
  }
  // Takes a command that is already built, so the batch's reach is not applied to it.
  void add(const EventorCmdPtr& cmd) { batch_->cmdEnq(cmd); }
  const Fapmask& fapmask() const { return fapmask_; }
  void enqueue(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const { cmdBatchEnqHelper(ring, batch_); }

 private:
  Fapmask fapmask_;
  // A reference, not a copy: the pointer passed in has to outlive the batch. The methods below
  // pass the manager's own member to a local batch.
  const Pelto::Ptr<const Status>& status_;
  EventorReach reach_;
  Pelto::Ptr<SchanAccel::SchanCmds> batch_;
};

}  // namespace

EventorMgr::EventorMgr(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig,
                       EventorContextId v4Context, EventorContextId v6Context, EventorContextId v4ExpandedSampleContext,
                       EventorContextId v6ExpandedSampleContext)
    : duveStatus_(std::move(duveStatus)),
      writeCmdRingConfig_(std::move(writeCmdRingConfig)),
      v4Context_(v4Context),
      v6Context_(v6Context),
      v4ExpandedSampleContext_(v4ExpandedSampleContext),
      v6ExpandedSampleContext_(v6ExpandedSampleContext) {}

// Both lookups come before the batch is built, so a false return means that nothing was enqueued
// for this FAP. The core of the Eventor port supplies the pipe selector value, so the port and its
// core map entry must exist before this call.
bool EventorMgr::eventorInit(FapId fapId) const {
  TRACE(0, "EventorMgr::eventorInit( FapId fapId = {} )", fapId);
  const auto port = duveStatus_->eventorPort.get(fapId);
  if (!port) {
    TRACE(0, "EventorMgr::eventorInit( FapId fapId = {} ) Eventor port not found on fapId: {}", fapId, fapId);
    return false;
  }
  const auto core = duveStatus_->coreMap.get(*port);
  if (!core) {
    TRACE(0, "EventorMgr::eventorInit( FapId fapId = {} ) Core not found for eventor port {} fapId: {}", fapId, *port,
          fapId);
    return false;
  }
  FapBatch batch(fapId, duveStatus_);
  batch.add(eventorPipeSelectorWriteCmdFactory, static_cast<U8>(core->core.value()));
  batch.add(eventorRxiEnableWriteCmdFactory, U8{1});
  batch.add(eventorRxEvpckHeaderStackSizeWriteCmdFactory, rxHeaderSize);
  batch.add(eventorMainMemBankTypeWriteCmdFactory, sramBankForRx, EventorBankTypeRx);
  batch.add(eventorEvpckHeaderTimestampSelWriteCmdFactory, timestampSelect);
  batch.add(eventorTxContextQueueTypeWriteCmdFactory, U16{0});
  batch.add(eventorTxEngDummyPatternWriteCmdFactory, dummyPattern);
  batch.enqueue(writeCmdRingConfig_);
  return true;
}

void EventorMgr::configureContexts(FapId fapId, U32 bufferSizeInWords, U32 expandedSampleBufferSizeInWords) const {
  TRACE(0,
        "EventorMgr::configureContexts( FapId fapId = {}, U32 bufferSizeInWords = {}, U32 "
        "expandedSampleBufferSizeInWords = {} )",
        fapId, bufferSizeInWords, expandedSampleBufferSizeInWords);
  FapBatch batch(fapId, duveStatus_);
  batch.add(eventorRxToTxMapWriteCmdFactory, U16{0xFFFF});
  BufferThresholds thresholds;
  // Each context first gets the normal threshold; the two expanded sample entries are replaced
  // after the loop, so these steps cannot be swapped.
  for (U8 context = 0; context < numContexts; ++context) {
    thresholds[EventorContextId(context)] = static_cast<U16>(bufferSizeInWords);
  }
  thresholds[v4ExpandedSampleContext_] = static_cast<U16>(expandedSampleBufferSizeInWords);
  thresholds[v6ExpandedSampleContext_] = static_cast<U16>(expandedSampleBufferSizeInWords);
  batch.add(eventorRxMainBufferThresholdWriteCmdFactory, thresholds);
  // All regions share the larger size, so one stride suits both kinds of context. With sizes 100
  // and 300, each region takes 300 words: context 0 gets offsets +0 and +300 from
  // `sramBankOffset`, context 1 gets +600 and +900, while the normal thresholds stay at 100. Both
  // sizes have to fit in 16 bits.
  const auto size = static_cast<U16>(std::max(bufferSizeInWords, expandedSampleBufferSizeInWords));
  U16 offset = sramBankOffset;
  for (U8 context = 0; context < numContexts; ++context) {
    for (U8 buffer = 0; buffer < 2; ++buffer) {
      batch.add(eventorSpaceRegionsWriteCmdFactory, EventorSpaceRegionsTypeRx, context, buffer, offset, size);
      offset = static_cast<U16>(offset + size);
      // The offset is now the end of the region just added, so a layout that fills the bank
      // exactly still passes. In all, `sramBankOffset` plus 2 * `numContexts` * `size` words must
      // fit.
      QEL_ASSERT_AS(offset <= sramBankWords, "offset <= ( eventorSramBankNetSize / 4 )");
    }
  }
  batch.enqueue(writeCmdRingConfig_);
}

void EventorMgr::configureTransmitHeaderSizes(FapId fapId, U32 headerSizeV4, U32 headerSizeV6) const {
  TRACE(0, "EventorMgr::configureTransmitHeaderSizes( FapId fapId = {} ) headerSizeV4={} headerSizeV6={}", fapId,
        headerSizeV4, headerSizeV6);
  FapBatch batch(fapId, duveStatus_);
  for (U8 builder = 0; builder < numBuilders; ++builder) {
    batch.add(eventorTransmitHeaderStackSizeWriteCmdFactory, builder, static_cast<U8>(headerSizeV4));
  }
  // Replaces the v4 size written above for the two v6 contexts, whose numbers serve as builder
  // numbers here. This must stay after the loop.
  for (const EventorContextId context : {v6Context_, v6ExpandedSampleContext_}) {
    batch.add(eventorTransmitHeaderStackSizeWriteCmdFactory, context.value(), static_cast<U8>(headerSizeV6));
  }
  batch.enqueue(writeCmdRingConfig_);
}

// Also writes the builder's header size, the same setting that `configureTransmitHeaderSizes`
// writes, so whichever runs last decides it.
void EventorMgr::configureBuilderHeader(FapId fapId, EventorBuilderId builderId, std::span<const U8> header) const {
  TRACE(0,
        "EventorMgr::configureBuilderHeader( FapId fapId = {}, EventorBuilderId builderId = {}, U32 headerSize = {} )",
        fapId, builderId, header.size());
  QEL_ASSERT_AS(header.size() <= maxHeaderBytes, "headerSize <= 128",
                "Header size of " << header.size() << " is greater than "
                                  << " the allowed 128 bytes");
  FapBatch batch(fapId, duveStatus_);
  // Half 1 holds bytes 0 to 63 and half 0 the rest, each with its first byte highest.
  const auto half = [&header](std::size_t first) {
    Raw512 image;
    for (std::size_t byte = first; byte < std::min<std::size_t>(header.size(), first + stackHalfBytes); ++byte) {
      // Byte 0 of a half lands at index 63 and byte 63 at index 0. For a 70-byte header, the
      // second half puts bytes 64 to 69 at indexes 63 down to 58.
      image[stackHalfBytes - 1 - (byte - first)] = header[byte];
    }
    return image;
  };
  batch.add(eventorTransmitHeaderStackWriteCmdFactory, builderId.value(), U8{1}, half(0));
  // A header of 64 bytes or fewer fits in half 1, and half 0 then keeps its earlier content.
  if (header.size() > stackHalfBytes) {
    batch.add(eventorTransmitHeaderStackWriteCmdFactory, builderId.value(), U8{0}, half(stackHalfBytes));
  }
  batch.add(eventorTransmitHeaderStackSizeWriteCmdFactory, builderId.value(), static_cast<U8>(header.size()));
  batch.enqueue(writeCmdRingConfig_);
}

void EventorMgr::configureSflowBuilders(FapId fapId, U8 numSamples, U16 sizeofOneSample,
                                        U16 sizeOfOneExpandedSample) const {
  TRACE(0,
        "EventorMgr::configureSflowBuilders( FapId fapId = {}, U8 numSamples = {}, U16 sizeofOneSample = {}, U16 "
        "sizeOfOneExpandedSample = {} )",
        fapId, numSamples, sizeofOneSample, sizeOfOneExpandedSample);
  FapBatch batch(fapId, duveStatus_);
  const auto builder = [&](U8 number, U16 sampleSize) {
    batch.add(eventorEvpckHeaderStackSizeWriteCmdFactory, number, evpckHeaderSize);
    batch.add(eventorEvpckHeaderStackWriteCmdFactory, number, false, numSamples);
    // The queue limit is the room for a full set of samples: 5 samples of size 200 give 1000. The
    // product has to fit in 16 bits.
    batch.add(eventorTxContextQueueMaxSizeWriteCmdFactory, number, static_cast<U16>(numSamples * sampleSize));
  };
  for (U8 number = 0; number < numBuilders; ++number) {
    builder(number, sizeofOneSample);
  }
  // The expanded sample builders were already set up with the normal sample size; these later
  // commands replace their queue limit.
  for (const EventorContextId context : {v4ExpandedSampleContext_, v6ExpandedSampleContext_}) {
    builder(EventorBuilderId(context.value()).value(), sizeOfOneExpandedSample);
  }
  batch.enqueue(writeCmdRingConfig_);
}

void EventorMgr::configureTxEngContextTimeOut(FapId fapId, EventorContextId contextId, U32 timeoutValue) const {
  TRACE(0,
        "EventorMgr::configureTxEngContextTimeOut( FapId fapId = {} ) EventorContextId: {} timeoutValue: {} on Fap: {}",
        fapId, contextId, timeoutValue, fapId);
  FapBatch batch(fapId, duveStatus_);
  // One nop command is built and enqueued twice, so that the timeout write sits between two nops.
  const EventorCmdPtr nop = eventorNopWriteCmdFactory(batch.fapmask(), duveStatus_);
  batch.add(nop);
  batch.add(eventorTxContextQueueTimeoutWriteCmdFactory, contextId.value(), timeoutValue);
  batch.add(nop);
  batch.enqueue(writeCmdRingConfig_);
}

// Reaches every engine, not just the served ones that the other methods write. Memory bank type
// and context timeouts are not touched.
void EventorMgr::clearEngine(FapId fapId) const {
  TRACE(0, "EventorMgr::clearEngine( FapId fapId = {} )", fapId);
  FapBatch batch(fapId, duveStatus_, EventorReach::everyEngine);
  batch.add(eventorPipeSelectorWriteCmdFactory, U8{0});
  batch.add(eventorRxiEnableWriteCmdFactory, U8{0});
  batch.add(eventorRxEvpckHeaderStackSizeWriteCmdFactory, U8{0});
  batch.add(eventorEvpckHeaderTimestampSelWriteCmdFactory, U8{0});
  batch.add(eventorTxEngDummyPatternWriteCmdFactory, U32{0});
  batch.add(eventorRxToTxMapWriteCmdFactory, U16{0});
  BufferThresholds thresholds;
  for (U8 context = 0; context < numContexts; ++context) {
    thresholds[EventorContextId(context)] = 0;
    for (U8 buffer = 0; buffer < 2; ++buffer) {
      batch.add(eventorSpaceRegionsWriteCmdFactory, EventorSpaceRegionsTypeRx, context, buffer, U16{0}, U16{0});
    }
  }
  batch.add(eventorRxMainBufferThresholdWriteCmdFactory, thresholds);
  for (U8 builder = 0; builder < numBuilders; ++builder) {
    // Both halves are written whatever the header length was, since a short header leaves half 0
    // alone.
    batch.add(eventorTransmitHeaderStackWriteCmdFactory, builder, U8{1}, Raw512());
    batch.add(eventorTransmitHeaderStackWriteCmdFactory, builder, U8{0}, Raw512());
    batch.add(eventorTransmitHeaderStackSizeWriteCmdFactory, builder, U8{0});
    batch.add(eventorEvpckHeaderStackSizeWriteCmdFactory, builder, U8{0});
    batch.add(eventorEvpckHeaderStackWriteCmdFactory, builder, false, U8{0});
    batch.add(eventorTxContextQueueMaxSizeWriteCmdFactory, builder, U16{0});
  }
  batch.enqueue(writeCmdRingConfig_);
}

}  // namespace Hardware::Duve::Mivo
