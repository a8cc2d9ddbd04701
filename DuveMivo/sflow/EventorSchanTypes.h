#pragma once

#include <map>

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/duve/Bits.h"

// The writes of the Eventor engine, which gathers sampled packets into sFlow datagrams. A chip has one engine for all
// its cores: each command is filled once per FAP. Each takes the FAPs and the chip status, then its own values.

namespace Hardware::Duve::Mivo {

using EventorCmdPtr = Pelto::Ptr<ZoreRavurIdorav>;
using StatusPtr = Pelto::Ptr<const Status>;

/// The receive-buffer threshold of each context, in 32-bit words.
using BufferThresholds = std::map<EventorContextId, U16>;

/// Whether the Eventor writes reach FAPs of this revision: the Jericho2 family, and the Jericho3 chips of revision 11
/// while accelerated sFlow runs on the Jericho3 family.
bool eventorServes(const FapRevision& fapRev);

/// The engines that a write reaches: those that accelerated sFlow programs now (`eventorServes`), or, for the writes
/// that clear one, every engine that it programs with or without the Jericho3 family: a Jericho3 engine of revision 11
/// keeps what an agent of the FPP mode wrote there after a restart without that mode, until such a clear takes it back.
enum class EventorReach : U8 { servedEngines, everyEngine };

EventorCmdPtr eventorRxEvpckHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                           U8 rxHeaderSize, EventorReach reach);
EventorCmdPtr eventorPipeSelectorWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 eventorCore,
                                                 EventorReach reach);
EventorCmdPtr eventorEvpckHeaderTimestampSelWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                            U8 timestampValue, EventorReach reach);
EventorCmdPtr eventorRxToTxMapWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U16 rxContextsBitMap,
                                              EventorReach reach);
EventorCmdPtr eventorMainMemBankTypeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 bankId,
                                                    EventorBankType bankType, EventorReach reach);
EventorCmdPtr eventorRxMainBufferThresholdWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                          const BufferThresholds& rxBufferThresholds,
                                                          EventorReach reach);
/// Throws `Qel::RangeException` for a buffer other than 0 and 1.
EventorCmdPtr eventorSpaceRegionsWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                 EventorSpaceRegionsType spaceRegionsType, U8 contextId, U8 bufferNum,
                                                 U16 bufferStartAddr, U16 bufferSizeInWords, EventorReach reach);
/// Throws `Qel::RangeException` for a half other than 0 and 1.
EventorCmdPtr eventorTransmitHeaderStackWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                        U8 indexNum, const Raw512& headerData, EventorReach reach);
EventorCmdPtr eventorTransmitHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                            U8 headerSizeInBytes, EventorReach reach);
EventorCmdPtr eventorEvpckHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                         U8 headerSizeInBytes, EventorReach reach);
EventorCmdPtr eventorEvpckHeaderStackWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                     bool stackEn, U8 numSamples, EventorReach reach);
EventorCmdPtr eventorTxContextQueueTimeoutWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 context,
                                                          U32 timeoutValue, EventorReach reach);
EventorCmdPtr eventorTxContextQueueMaxSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 context,
                                                          U16 maxBufferSize, EventorReach reach);
EventorCmdPtr eventorTxContextQueueTypeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                       U16 contextQueueType, EventorReach reach);
EventorCmdPtr eventorTxEngDummyPatternWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 dummyPattern,
                                                      EventorReach reach);
EventorCmdPtr eventorRxiEnableWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 rxiEnable,
                                              EventorReach reach);
/// A pause of the coprocessor between two writes.
EventorCmdPtr eventorNopWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&);

}  // namespace Hardware::Duve::Mivo
