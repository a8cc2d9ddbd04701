/*
 * Builds the writes of the Eventor engine as commands for the write ring. Each register factory
 * names a register type, an index where the register is an array, and a callback that sets the
 * fields; eventorWrite joins them with the list of chip revisions the command may reach. That list
 * depends on the reach the caller passes and on a toggle for the Jericho3 family. Nothing is sent
 * here, and the order of the writes is the caller's.
 */
#include "DuveMivo/sflow/EventorSchanTypes.h"

#include "DuveMivo/chip/WriteCmd.h"
#include "DuveMivo/registers/Eventor.h"
#include "platform/framework/Toggles.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("EventorSchanTypes");

using SchanAccel::Fapmask;
using Message = SchanAccel::schan_xmsg_user_;

constexpr FapMaskType firstJericho3MaskType = 11;

bool jericho3Runs() { return VeskToggles::getToggleState("DuveToggles.json", "Jericho3FppSflowAccel"); }

/// Most of the engine's registers are on the Jericho2 family, and on Jericho3 chips of the first revision.
FapMaskTypeList eventorFaps() {
  auto list = fapMaskTypeListFactory({6, 7, 10, 8, 9});
  // Revision 11 joins only while the toggle is on: the list then holds 6 to 11, and otherwise 6 to
  // 10. The toggle is asked each time a list is built, so no answer is kept here.
  list.maskTypeIs(firstJericho3MaskType, jericho3Runs());
  return list;
}

// Does not ask the toggle: a clear must reach a revision 11 engine also while the toggle is off,
// or what was programmed earlier would stay in it.
FapMaskTypeList everyEngineFaps() { return fapMaskTypeListFactory({6, 7, 10, 8, 9, firstJericho3MaskType}); }

/// The dummy pattern has no register on the Jericho3 family.
FapMaskTypeList dummyPatternFaps() { return fapMaskTypeListFactory({6, 7, 10, 8, 9}); }

// Narrower than eventorFaps: revisions 6, 7 and 10 are absent, so the EventorRxiEnable write
// leaves them out while the general writes include them.
FapMaskTypeList rxiEnableFaps() {
  auto list = fapMaskTypeListFactory({8, 9});
  list.maskTypeIs(firstJericho3MaskType, jericho3Runs());
  return list;
}

FapMaskTypeList everyRxiEnableFaps() { return fapMaskTypeListFactory({8, 9, firstJericho3MaskType}); }

// Common path of the register factories. The caller has to name Register, since no argument
// carries it. The callback runs when the command is filled, so it must own its values: the lambdas
// below capture by copy.
template <class Register, class Fill>
EventorCmdPtr eventorWrite(const Fapmask& faps, const StatusPtr& status, EventorReach reach, WriteDescriptor descriptor,
                           Fill fill) {
  // The Jericho2 and Jericho3 list marks a descriptor that asks for no list of its own, and only
  // then does the reach choose. A descriptor with another list keeps it for either reach.
  if (descriptor.faps == fapMaskTypesListJericho2Jericho3) {
    descriptor.faps = reach == EventorReach::everyEngine ? everyEngineFaps : eventorFaps;
  }
  return writeCmd<Register>(faps, status, descriptor, std::move(fill));
}

// The value is unsigned, so one comparison covers the range: 0 and 1 pass, 2 to 255 throw. It
// guards indexes of the form 2 * n + half: context 3 with buffer 2 would give 8, which belongs to
// context 4.
U8 checkedHalf(U8 value, const char* message) {
  if (value > 1) {
    throw Qel::RangeException(message);
  }
  return value;
}

/// Two words: the opcode, and how long the coprocessor waits.
class EventorNopWriteCmd final : public ZoreRavurIdorav {
 public:
  using ZoreRavurIdorav::ZoreRavurIdorav;

  U32 dwc_write() const override {
    TRACE(8, "EventorNopWriteCmd::dwc_write");
    return Message::readWords;
  }

  // Neither the revision nor the last argument is used, so each FAP gets the same pause. The
  // message is cleared before the header and the wait are set, since clearing it later would wipe
  // them.
  void fillSchanCmdlet(Message* msg, const FapRevision&, U8) const override {
    TRACE(8, "EventorNopWriteCmd::fillSchanCmdlet");
    constexpr U32 waitTime = 1000000;
    *msg = {};
    fillCmdletHeader(msg, SchanAccel::opcodeNop, 0, 0, 0);
    msg->word[Message::addressWord] = waitTime;
  }
};

}  // namespace

// Asks the same list that eventorWrite takes for servedEngines, so a caller's check and the writes
// agree. Revision 8 is served, revision 12 is not, and 11 follows the toggle.
bool eventorServes(const FapRevision& fapRev) { return eventorFaps().maskTypeHas(fapRev.revMajor()); }

EventorCmdPtr eventorRxEvpckHeaderStackSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                           U8 rxHeaderSize, EventorReach reach) {
  return eventorWrite<EventorRxEvpckHeaderStackSize>(
      faps, status, reach, {.className = "EventorRxEvpckHeaderStackSizeWriteCmd"},
      [rxHeaderSize](EventorRxEvpckHeaderStackSize& reg) {
        TRACE(8, "EventorRxEvpckHeaderStackSizeWriteCmd::fillSchanCmdlet rxEvpckHeaderSize: {}", rxHeaderSize);
        reg.rxEvpckHeaderSizeIs(rxHeaderSize);
      });
}

EventorCmdPtr eventorPipeSelectorWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 eventorCore,
                                                 EventorReach reach) {
  return eventorWrite<EventorPipeSelector>(faps, status, reach, {.className = "EventorPipeSelectorWriteCmd"},
                                           [eventorCore](EventorPipeSelector& reg) {
                                             reg.ireSelPipeIs(eventorCore);
                                             reg.epniSelPipeIs(eventorCore);
                                           });
}

EventorCmdPtr eventorEvpckHeaderTimestampSelWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                            U8 timestampValue, EventorReach reach) {
  return eventorWrite<EventorEvpckHeaderTimestampSel>(
      faps, status, reach, {.className = "EventorEvpckHeaderTimestampSelWriteCmd"},
      [timestampValue](EventorEvpckHeaderTimestampSel& reg) { reg.evpckHeaderTimestampSelIs(timestampValue); });
}

// The map is written whole: to change one context, pass the bits of the others as well, or they
// are overwritten.
EventorCmdPtr eventorRxToTxMapWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U16 rxContextsBitMap,
                                              EventorReach reach) {
  return eventorWrite<EventorRxToTxMap>(
      faps, status, reach, {.className = "EventorRxToTxMapWriteCmd"},
      [rxContextsBitMap](EventorRxToTxMap& reg) { reg.isRxToTxBufferIs(rxContextsBitMap); });
}

EventorCmdPtr eventorMainMemBankTypeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 bankId,
                                                    EventorBankType bankType, EventorReach reach) {
  return eventorWrite<EventorMainMemBankType>(faps, status, reach,
                                              {.className = "EventorMainMemBankTypeWriteCmd", .arrayIndex = bankId},
                                              [bankType](EventorMainMemBankType& reg) { reg.typeIs(bankType); });
}

EventorCmdPtr eventorRxMainBufferThresholdWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                          const BufferThresholds& rxBufferThresholds,
                                                          EventorReach reach) {
  return eventorWrite<EventorRxMainBufferThreshold>(faps, status, reach,
                                                    {.className = "EventorRxMainBufferThresholdWriteCmd"},
                                                    [rxBufferThresholds](EventorRxMainBufferThreshold& reg) {
                                                      // The contexts share one register, so their
                                                      // thresholds go out in one write. A context absent
                                                      // from the map is not set here, and an empty map
                                                      // still gives a command.
                                                      for (const auto& [context, words] : rxBufferThresholds) {
                                                        reg.rxBufferThIs(context, words);
                                                      }
                                                    });
}

EventorCmdPtr eventorSpaceRegionsWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                 EventorSpaceRegionsType spaceRegionsType, U8 contextId, U8 bufferNum,
                                                 U16 bufferStartAddr, U16 bufferSizeInWords, EventorReach reach) {
  checkedHalf(bufferNum, "Hardware::Duve::Mivo::EventorSpaceRegionsWriteCmd::bufferNum < 0 or > 1 not allowed");
  // Each context owns two neighbouring entries in the table that spaceRegionsType selects: context
  // 3 has entry 6 for buffer 0 and entry 7 for buffer 1.
  return eventorWrite<EventorSpaceRegions>(
      faps, status, reach,
      {.className = "EventorSpaceRegionsWriteCmd",
       .arrayIndex = spaceRegionsType,
       .entry = 2U * contextId + bufferNum,
       .identifier = 0},
      [bufferStartAddr, bufferSizeInWords](EventorSpaceRegions& table) {
        table.bufferStartAddrIs(bufferStartAddr);
        // The end is one past the buffer's last word: start 256 with 128 words gives 384, where
        // the next buffer can begin. The sum is cut to 16 bits, so it has to stay below 65536.
        table.bufferEndAddrIs(static_cast<U16>(bufferStartAddr + bufferSizeInWords));
      });
}

EventorCmdPtr eventorTransmitHeaderStackWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 builderId,
                                                        U8 indexNum, const Raw512& headerData, EventorReach reach) {
  checkedHalf(indexNum, "Hardware::Duve::Mivo::EventorTransmitHeaderStackWriteCmd::indexNum < 0 or > 1 not allowed");
  // A header of up to 128 bytes takes two registers of 512 bits, side by side in the array:
  // builder 5 has 10 and 11, builder 15 has 30 and 31. The data goes in as given, so the caller
  // does the byte reversal.
  return eventorWrite<EventorTransmitHeaderStack>(
      faps, status, reach,
      {.className = "EventorTransmitHeaderStackWriteCmd", .arrayIndex = U16(2U * builderId + indexNum)},
      [headerData](EventorTransmitHeaderStack& reg) { reg.transmitHeaderStackDataIs(headerData); });
}

// Indexed by the builder alone, not by halves: builder 5 has its size at 5 while its header bytes
// are at 10 and 11. The largest header, 128 bytes, fits the U8.
EventorCmdPtr eventorTransmitHeaderStackSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 builderId,
                                                            U8 headerSizeInBytes, EventorReach reach) {
  return eventorWrite<EventorTransmitHeaderStackSize>(
      faps, status, reach, {.className = "EventorTransmitHeaderStackSizeWriteCmd", .arrayIndex = builderId},
      [headerSizeInBytes](EventorTransmitHeaderStackSize& reg) { reg.transmitHeaderSizeIs(headerSizeInBytes); });
}

EventorCmdPtr eventorEvpckHeaderStackSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 builderId,
                                                         U8 headerSizeInBytes, EventorReach reach) {
  return eventorWrite<EventorEvpckHeaderStackSize>(
      faps, status, reach, {.className = "EventorEvpckHeaderStackSizeWriteCmd", .arrayIndex = builderId},
      [headerSizeInBytes](EventorEvpckHeaderStackSize& reg) { reg.evpckHeaderSizeIs(headerSizeInBytes); });
}

EventorCmdPtr eventorEvpckHeaderStackWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 builderId,
                                                     bool stackEn, U8 numSamples, EventorReach reach) {
  return eventorWrite<EventorEvpckHeaderStack>(
      faps, status, reach, {.className = "EventorEvpckHeaderStackWriteCmd", .arrayIndex = builderId},
      [stackEn, numSamples](EventorEvpckHeaderStack& reg) {
        // The sample count goes into the destination field. A bool and a U8 convert to each other
        // silently, so swapped arguments would still compile.
        reg.evpckHeaderStackDestinationIs(numSamples);
        reg.evpckHeaderStackEnIs(stackEn);
      });
}

EventorCmdPtr eventorTxContextQueueTimeoutWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 context,
                                                          U32 timeoutValue, EventorReach reach) {
  return eventorWrite<EventorTxContextQueueTimeout>(
      faps, status, reach, {.className = "EventorTxContextQueueTimeoutWriteCmd", .arrayIndex = context},
      [timeoutValue](EventorTxContextQueueTimeout& reg) { reg.timeoutValueIs(timeoutValue); });
}

EventorCmdPtr eventorTxContextQueueMaxSizeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 context,
                                                          U16 maxBufferSize, EventorReach reach) {
  return eventorWrite<EventorTxContextQueueMaxSize>(
      faps, status, reach, {.className = "EventorTxContextQueueMaxSizeWriteCmd", .arrayIndex = context},
      [maxBufferSize](EventorTxContextQueueMaxSize& reg) { reg.maxBufferSizeIs(maxBufferSize); });
}

// One register serves the contexts together, unlike the timeout and the maximum size, which are
// indexed by context. The value therefore has to carry the types of all of them at once.
EventorCmdPtr eventorTxContextQueueTypeWriteCmdFactory(const Fapmask& faps, const StatusPtr& status,
                                                       U16 contextQueueType, EventorReach reach) {
  return eventorWrite<EventorTxContextQueueType>(
      faps, status, reach, {.className = "EventorTxContextQueueTypeWriteCmd"},
      [contextQueueType](EventorTxContextQueueType& reg) { reg.contextQueueTypeIs(contextQueueType); });
}

EventorCmdPtr eventorTxEngDummyPatternWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U32 dummyPattern,
                                                      EventorReach reach) {
  // The list named here takes precedence over the reach, so a clear with everyEngine passes
  // revision 11 by as well.
  return eventorWrite<EventorTxEngDummyPattern>(
      faps, status, reach, {.className = "EventorTxEngDummyPatternWriteCmd", .faps = dummyPatternFaps},
      [dummyPattern](EventorTxEngDummyPattern& reg) {
        TRACE(8, "EventorTxEngDummyPatternWriteCmd::fillSchanCmdlet pattern = {}", dummyPattern);
        reg.txEngDummyPatternValueIs(dummyPattern);
      });
}

EventorCmdPtr eventorRxiEnableWriteCmdFactory(const Fapmask& faps, const StatusPtr& status, U8 rxiEnable,
                                              EventorReach reach) {
  // The reach is settled here, since eventorWrite leaves a descriptor with its own list alone.
  return eventorWrite<EventorRxiEnable>(
      faps, status, reach,
      {.className = "EventorRxiEnableWriteCmd",
       .faps = reach == EventorReach::everyEngine ? everyRxiEnableFaps : rxiEnableFaps},
      [rxiEnable](EventorRxiEnable& reg) {
        TRACE(8, "EventorRxiEnableWriteCmd::fillSchanCmdlet rxiEnable: {}", rxiEnable);
        reg.rxiEnableIs(rxiEnable);
      });
}

EventorCmdPtr eventorNopWriteCmdFactory(const Fapmask& faps, const StatusPtr& status) {
  return std::make_shared<EventorNopWriteCmd>(faps, status);
}

}  // namespace Hardware::Duve::Mivo
