#pragma once

// The Eventor, which gathers samples into sFlow datagrams. A chip has one, which serves all its cores.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

namespace MetaInfo {

/// Unlike other registers, the Eventor's answer `isPrimary`.
template <class Class>
class EventorRegister : public Register<Class> {
 public:
  using Register<Class>::Register;
  bool isPrimary() const { return true; }

 protected:
  using Kind = EventorRegister;
};

}  // namespace MetaInfo

/// The two buffers of each context in the main memory. Array element 0 is the receive side, 1 the transmit side.
class EventorSpaceRegions : public MetaInfo::Table<EventorSpaceRegions> {
  DATA_SHEET(EventorSpaceRegions, .chips = allChips, .entries = 32, .arrayElements = 2, .route = eventor,
    .address = 0xdf0000);
  FIELDS(
    FIELD(bufferStartAddr, BUFFER_START_ADDR, {allChips, 0, 15})
    FIELD(bufferEndAddr,   BUFFER_END_ADDR,   {allChips, 15, 15}));
};

/// Whether each bank of the main memory receives (0) or transmits (1).
class EventorMainMemBankType : public MetaInfo::EventorRegister<EventorMainMemBankType> {
  DATA_SHEET(EventorMainMemBankType, .chips = allChips, .arrayElements = 8, .route = eventor,
    .address = {{c690 | c800 | c480, 0x2e2}, {c85x, 0x1e2}, {jericho3, 0x1e4}}, .spareIdentifier = true);
  FIELDS(
    FIELD(type, TYPE, {allChips, 0, 1}));
};

/// The pipes that the Eventor is attached to.
class EventorPipeSelector : public MetaInfo::EventorRegister<EventorPipeSelector> {
  DATA_SHEET(EventorPipeSelector, .chips = allChips, .route = eventor,
    .address = {{jericho2, 0x104}, {jericho3, 0x105}}, .spareIdentifier = true);
  FIELDS(
    FIELD(epniSelPipe, EPNI_SEL_PIPE, {jericho2, 0, 1}, {jericho3, 0, 2})
    FIELD(ireSelPipe,  IRE_SEL_PIPE,  {jericho2, 1, 1}, {jericho3, 2, 2}));
};

/// The header stack of event packets.
class EventorEvpckHeaderStack : public MetaInfo::EventorRegister<EventorEvpckHeaderStack> {
  DATA_SHEET(EventorEvpckHeaderStack, .chips = allChips, .words = 2, .arrayElements = 16, .route = eventor,
    .address = {{jericho2, 0x156}, {jericho3, 0x157}}, .spareIdentifier = true);
  FIELDS(
    FIELD(evpckSflowCfg,                     EVPCK_SFLOW_CFG,                       {allChips, 0, 32})
    FIELD(evpckHeaderStackDestination,       EVPCK_HEADER_STACK_DESTINATION,        {allChips, 0, 8})
    FIELD(evpckHeaderStackDomainId,          EVPCK_HEADER_STACK_DOMAIN_ID,          {allChips, 8, 8})
    FIELD(evpckHeaderStackEventorParameters, EVPCK_HEADER_STACK_EVENTOR_PARAMETERS, {allChips, 16, 16})
    FIELD(evpckHeaderStackGenNodeId,         EVPCK_HEADER_STACK_GEN_NODE_ID,        {allChips, 32, 16})
    FIELD(evpckHeaderStackEn,                EVPCK_HEADER_STACK_EN,                 {allChips, 48, 1}));
};

/// The size of each header of that stack.
class EventorEvpckHeaderStackSize : public MetaInfo::EventorRegister<EventorEvpckHeaderStackSize> {
  DATA_SHEET(EventorEvpckHeaderStackSize, .chips = allChips, .arrayElements = 16, .route = eventor,
    .address = {{jericho2, 0x167}, {jericho3, 0x168}}, .spareIdentifier = true);
  FIELDS(
    FIELD(evpckHeaderSize, EVPCK_HEADER_SIZE, {allChips, 0, 5}));
};

/// Which timestamp an event packet's header carries.
class EventorEvpckHeaderTimestampSel : public MetaInfo::EventorRegister<EventorEvpckHeaderTimestampSel> {
  DATA_SHEET(EventorEvpckHeaderTimestampSel, .chips = allChips, .route = eventor,
    .address = {{jericho2, 0x166}, {jericho3, 0x167}}, .spareIdentifier = true);
  FIELDS(
    FIELD(evpckHeaderTimestampSel, EVPCK_HEADER_TIMESTAMP_SEL, {allChips, 0, 2}));
};

/// The size of a received event packet's header.
class EventorRxEvpckHeaderStackSize : public MetaInfo::EventorRegister<EventorRxEvpckHeaderStackSize> {
  DATA_SHEET(EventorRxEvpckHeaderStackSize, .chips = allChips, .route = eventor,
    .address = {{jericho2, 0x177}, {jericho3, 0x178}}, .spareIdentifier = true);
  FIELDS(
    FIELD(rxEvpckHeaderSize, RX_EVPCK_HEADER_SIZE, {allChips, 0, 5}));
};

/// The threshold of each context's receive buffer.
class EventorRxMainBufferThreshold : public MetaInfo::EventorRegister<EventorRxMainBufferThreshold> {
  DATA_SHEET(EventorRxMainBufferThreshold, .chips = allChips, .words = 5, .route = eventor,
    .address = {{c690 | c800 | c480, 0x29f}, {c85x, 0x19f}, {jericho3, 0x1a1}}, .spareIdentifier = true);
  FIELDS(
    FIELDS_0_TO_7(rxBufferTh,  RX_BUFFER_TH, {allChips, 0, 9, Every{9}})
    FIELDS_8_TO_15(rxBufferTh, RX_BUFFER_TH, {allChips, 0, 9, Every{9}}));
  INDEXED(rxBufferTh, rxBufferTh0, rxBufferTh15);
};

/// Which receive buffers feed the transmit side.
class EventorRxToTxMap : public MetaInfo::EventorRegister<EventorRxToTxMap> {
  DATA_SHEET(EventorRxToTxMap, .chips = allChips, .route = eventor, .address = {{jericho2, 0x17a}, {jericho3, 0x17b}},
    .spareIdentifier = true);
  FIELDS(
    FIELD(isRxToTxBuffer, IS_RX_TO_TX_BUFFER, {allChips, 0, 16}));
};

/// Switches the receive interface on.
class EventorRxiEnable : public MetaInfo::EventorRegister<EventorRxiEnable> {
  DATA_SHEET(EventorRxiEnable, .chips = c85x | jericho3, .route = eventor,
    .address = {{c85x, 0x41f}, {jericho3, 0x422}}, .spareIdentifier = true);
  FIELDS(
    FIELD(rxiEnable, RXI_ENABLE, {c85x | jericho3, 0, 1}));
};

/// The packet header of each transmit builder: element 2b + 1 has the first 64 bytes of builder b, and element 2b the
/// rest, the earliest byte the most significant.
class EventorTransmitHeaderStack : public MetaInfo::EventorRegister<EventorTransmitHeaderStack> {
  DATA_SHEET(EventorTransmitHeaderStack, .chips = allChips, .words = 16, .arrayElements = 32, .route = eventor,
    .address = {{jericho2, 0x123}, {jericho3, 0x124}}, .spareIdentifier = true);
  FIELDS(
    FIELD(transmitHeaderStackData, TRANSMIT_HEADER_STACK_DATA, {allChips, 0, 512}));
};

/// The length of each transmit builder's header, in bytes.
class EventorTransmitHeaderStackSize : public MetaInfo::EventorRegister<EventorTransmitHeaderStackSize> {
  DATA_SHEET(EventorTransmitHeaderStackSize, .chips = allChips, .arrayElements = 16, .route = eventor,
    .address = {{jericho2, 0x146}, {jericho3, 0x147}}, .spareIdentifier = true);
  FIELDS(
    FIELD(transmitHeaderSize, TRANSMIT_HEADER_SIZE, {allChips, 0, 7}));
};

/// The greatest buffer size of each transmit context's queue.
class EventorTxContextQueueMaxSize : public MetaInfo::EventorRegister<EventorTxContextQueueMaxSize> {
  DATA_SHEET(EventorTxContextQueueMaxSize, .chips = allChips, .arrayElements = 16, .route = eventor,
    .address = {{jericho2, 0x18b}, {jericho3, 0x18d}}, .spareIdentifier = true);
  FIELDS(
    FIELD(maxBufferSize, MAX_BUFFER_SIZE, {allChips, 0, 11}));
};

/// The timeout of each transmit context's queue.
class EventorTxContextQueueTimeout : public MetaInfo::EventorRegister<EventorTxContextQueueTimeout> {
  DATA_SHEET(EventorTxContextQueueTimeout, .chips = allChips, .arrayElements = 16, .route = eventor,
    .address = {{jericho2, 0x17b}, {jericho3, 0x17d}}, .spareIdentifier = true);
  FIELDS(
    FIELD(timeoutValue, TIMEOUT_VALUE, {allChips, 0, 32}));
};

/// The types of the transmit contexts' queues.
class EventorTxContextQueueType : public MetaInfo::EventorRegister<EventorTxContextQueueType> {
  DATA_SHEET(EventorTxContextQueueType, .chips = allChips, .route = eventor,
    .address = {{jericho2, 0x122}, {jericho3, 0x123}}, .spareIdentifier = true);
  FIELDS(
    FIELD(contextQueueType, CONTEXT_QUEUE_TYPE, {allChips, 0, 16}));
};

/// The transmit engine's dummy pattern.
class EventorTxEngDummyPattern : public MetaInfo::EventorRegister<EventorTxEngDummyPattern> {
  DATA_SHEET(EventorTxEngDummyPattern, .chips = jericho2, .route = eventor,
    .address = {{c690 | c800 | c480, 0x29c}, {c85x, 0x19c}}, .spareIdentifier = true);
  FIELDS(
    FIELD(txEngDummyPatternValue, TX_ENG_DUMMY_PATTERN_VALUE, {jericho2, 0, 32}));
};

// clang-format on

}  // namespace Hardware
