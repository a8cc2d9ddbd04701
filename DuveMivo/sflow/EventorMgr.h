#pragma once

#include <span>

#include "DuveMivo/sflow/SflowAccelTypes.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve::Mivo {

/// Turns the few numbers that describe accelerated sFlow's datagrams into the Eventor writes of one FAP: each
/// operation is one batch on the write ring. A builder serves the context of its number.
class EventorMgr : public Pelto::Node {
 public:
  static constexpr U8 sramBankForRx = 0;
  static constexpr U16 sramBankOffset = 0;
  /// The receive bank's net size, in 32-bit words.
  static constexpr U32 sramBankWords = 3328;
  static constexpr U8 numContexts = 16;
  static constexpr U8 numBuilders = 16;
  static constexpr U32 maxHeaderBytes = 128;
  static constexpr U32 dummyPattern = 0xD644098F;

  EventorMgr(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig,
             EventorContextId v4Context, EventorContextId v6Context, EventorContextId v4ExpandedSampleContext,
             EventorContextId v6ExpandedSampleContext);

  /// False, with nothing written, while the FAP's Eventor port or its core is unknown.
  bool eventorInit(FapId fapId) const;
  /// Two equal buffers per context, of the larger size, packed from the bank's start in context order.
  void configureContexts(FapId fapId, U32 bufferSizeInWords, U32 expandedSampleBufferSizeInWords) const;
  void configureTransmitHeaderSizes(FapId fapId, U32 headerSizeV4, U32 headerSizeV6) const;
  /// The header in the order it is sent, at most 128 bytes: the builder's stack holds it byte-reversed over two halves.
  void configureBuilderHeader(FapId fapId, EventorBuilderId builderId, std::span<const U8> header) const;
  void configureSflowBuilders(FapId fapId, U8 numSamples, U16 sizeofOneSample, U16 sizeOfOneExpandedSample) const;
  void configureTxEngContextTimeOut(FapId fapId, EventorContextId contextId, U32 timeoutValue) const;
  /// Takes back what the operations above write, so that the engine builds no datagram: as a start that programs no
  /// engine leaves it. It reaches the engine also where the operations above do not, whatever ran there before.
  void clearEngine(FapId fapId) const;

 private:
  Pelto::Ptr<const Status> duveStatus_;
  Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig_;
  EventorContextId v4Context_;
  EventorContextId v6Context_;
  EventorContextId v4ExpandedSampleContext_;
  EventorContextId v6ExpandedSampleContext_;
};

}  // namespace Hardware::Duve::Mivo
