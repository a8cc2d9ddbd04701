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

EventorCmdPtr eventorRxEvpckHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                           U8 rxHeaderSize);
EventorCmdPtr eventorPipeSelectorWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 eventorCore);
EventorCmdPtr eventorEvpckHeaderTimestampSelWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                            U8 timestampValue);
EventorCmdPtr eventorRxToTxMapWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U16 rxContextsBitMap);
EventorCmdPtr eventorMainMemBankTypeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 bankId,
                                                    EventorBankType bankType);
EventorCmdPtr eventorRxMainBufferThresholdWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                          const BufferThresholds& rxBufferThresholds);
/// Throws `Qel::RangeException` for a buffer other than 0 and 1.
EventorCmdPtr eventorSpaceRegionsWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                 EventorSpaceRegionsType spaceRegionsType, U8 contextId, U8 bufferNum,
                                                 U16 bufferStartAddr, U16 bufferSizeInWords);
/// Throws `Qel::RangeException` for a half other than 0 and 1.
EventorCmdPtr eventorTransmitHeaderStackWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                        U8 indexNum, const Raw512& headerData);
EventorCmdPtr eventorTransmitHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                            U8 headerSizeInBytes);
EventorCmdPtr eventorEvpckHeaderStackSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                         U8 headerSizeInBytes);
EventorCmdPtr eventorEvpckHeaderStackWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 builderId,
                                                     bool stackEn, U8 numSamples);
EventorCmdPtr eventorTxContextQueueTimeoutWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 context,
                                                          U32 timeoutValue);
EventorCmdPtr eventorTxContextQueueMaxSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 context,
                                                          U16 maxBufferSize);
EventorCmdPtr eventorTxContextQueueTypeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                       U16 contextQueueType);
EventorCmdPtr eventorTxEngDummyPatternWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 dummyPattern);
EventorCmdPtr eventorRxiEnableWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 rxiEnable);
/// A pause of the coprocessor between two writes.
EventorCmdPtr eventorNopWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&);

}  // namespace Hardware::Duve::Mivo
