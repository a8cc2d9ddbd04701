/*
 * Programs the Eventor engines in a timed sequence and builds the datagram headers they hold.
 * Changes to the configured FAPs, the agent address, an Eventor port or its place lead to
 * handleEventorFap, which queues the FAP and restarts the sequence but writes no engine itself.
 * The clock handler then steps state_ through sampling off, programming and sampling on, calling
 * handleFap for each queued FAP and publishing those that succeeded. EventorMgr carries out the
 * engine writes, while datagramHeader lays out the header bytes. A second clock and state,
 * independent of the first, drive handleClock.
 */
#include "DuveMivo/sflow/SflowEventorSm.h"

#include <cmath>

#include "DuveMivo/sflow/EventorMgr.h"
#include "DuveMivo/sflow/EventorSchanTypes.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowEventorSm");

// The contexts are 48 and 51 words: one flow sample, and one expanded flow sample.
constexpr U32 contextWords = 48;
constexpr U32 expandedContextWords = 51;
// Both sizes must match the offsets in datagramHeader. The part before sFlow takes 2 + 12 + 4 + 2
// + 20 + 8 = 48 bytes; the sFlow fields written here add 16 for an IPv4 agent, giving 64, and 28
// for an IPv6 agent, giving 76.
constexpr U32 headerBytesV4 = 64;
constexpr U32 headerBytesV6 = 76;
/// The payload of the builders that accelerated sFlow leaves unused.
constexpr U32 unusedBuilderPayload = 1344;

/// The sFlow header before the samples: version, address type, the address, the FAP's number, sequence number, uptime
/// and sample count.
constexpr U32 sflowHeaderV4 = 28;
// An IPv6 address is 12 bytes longer than an IPv4 one, hence 28 + 12. The last 12 bytes of either
// size (sequence number, uptime and sample count) count towards the datagram's lengths, but
// datagramHeader does not write them.
constexpr U32 sflowHeaderV6 = 40;
constexpr U32 ipHeaderBytes = 20;
constexpr U32 udpHeaderBytes = 8;

/// The header's fixed parts.
constexpr U8 ptchParserStart = 0x80;
constexpr std::array<U8, 6> destinationMac{0x00, 0xbb, 0xbb, 0xbb, 0xbb, 0xbb};
constexpr std::array<U8, 6> sourceMac{0x02, 0x5a, 0x4e, 0x71, 0xc3, 0x0d};
constexpr U16 vlanTpid = 0x8100;
constexpr U16 collectorVlan = 120;
constexpr U16 ipv4EtherType = 0x0800;
// Version 4 and a header of five 32-bit words, which is 20 bytes: it has to agree with
// ipHeaderBytes, as no IP options are written.
constexpr U8 ipv4VersionAndLength = 0x45;
constexpr U8 timeToLive = 64;
constexpr U8 udpProtocol = 17;
constexpr U32 sourceAddress = 0x10000001;       // 16.0.0.1
constexpr U32 destinationAddress = 0xa1000011;  // 161.0.0.17
constexpr U16 sourcePort = 5000;
constexpr U16 collectorPort = 6343;
constexpr U32 sflowVersion = 5;
constexpr U16 portIdBits = 0x3FF;

// A zero-filled buffer of fixed size, written by offset in network byte order. Fields that
// datagramHeader never sets, such as the IP identification and the UDP checksum, rely on the zero
// fill.
class Writer {
 public:
  explicit Writer(std::size_t size) : bytes_(size) {}

  void u8(std::size_t at, U8 value) { bytes_.at(at) = value; }
  // Takes a U32 so that computed lengths need no cast; only the low 16 bits are stored.
  void u16(std::size_t at, U32 value) {
    u8(at, static_cast<U8>(value >> 8));
    u8(at + 1, static_cast<U8>(value));
  }
  void u32(std::size_t at, U32 value) {
    u16(at, value >> 16);
    u16(at + 2, value & 0xFFFF);
  }
  // The whole array has to fit from `at` on, since the copy does not go through the bounds check
  // of u8.
  template <std::size_t N>
  void bytes(std::size_t at, const std::array<U8, N>& value) {
    std::ranges::copy(value, bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The Internet checksum: 16-bit words are summed, the carries folded back in and the result
  // inverted. `size` must be even, and the checksum field itself must still be zero. With a total
  // length of 1592 (0x0638), the IP header here sums to 0x13C5B, folds to 0x3C5C and gives 0xC3A3.
  U16 checksum(std::size_t from, std::size_t size) const {
    U32 sum = 0;
    for (std::size_t at = from; at < from + size; at += 2) {
      sum += U32{bytes_[at]} << 8 | bytes_[at + 1];
    }
    while (sum >> 16 != 0) {
      sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<U16>(~sum);
  }
  // Moves the buffer out, so it has to be the last call on a writer.
  std::vector<U8> take() { return std::move(bytes_); }

 private:
  std::vector<U8> bytes_;
};

bool usable(const Vorin::IpGenAddr& agent) {
  const auto family = agent.af();
  return (family == Vorin::AddressFamily::ipv4 || family == Vorin::AddressFamily::ipv6) && !agent.isUnspecified();
}

}  // namespace

SflowEventorSm::SflowEventorSm(Inputs inputs)
    : Reactor("SflowEventorSm"),
      inputs_(std::move(inputs)),
      clock_(callback(&SflowEventorSm::handleClockForEventorProgramming)),
      thresholdClock_(callback(&SflowEventorSm::handleClock)) {
  const SflowEventorConfig& config = *inputs_.sflowEventorConfig;
  watch(config.fap, [this](FapId fap) {
    TRACE(0, "SflowEventorSm::handleSflowEventorConfig {} add {}", fap, inputs_.sflowEventorConfig->fapHas(fap));
    handleEventorFap(fap);
  });
  // The agent address is part of the headers of every configured FAP, so a new one queues them
  // all, and they share one sequence.
  watch(config.agentIpAddr, [this] {
    TRACE(0, "SflowEventorSm::handleAgentIpAddr");
    for (const FapId fap : inputs_.sflowEventorConfig->fap.keys()) {
      handleEventorFap(fap);
    }
  });
  watch(inputs_.sflowAccelConfig->datagramTransmissionThreshold,
        [] { TRACE(0, "SflowEventorSm::handleDatagramTransmissionThreshold Not supported at this time."); });
  watch(inputs_.duveStatus->eventorPort, [this](FapId fap) {
    TRACE(0, "SflowEventorSm::handleDuveEventorPort {} add {}", fap, inputs_.duveStatus->eventorPortHas(fap));
    handleEventorFap(fap);
  });

  TRACE(0, "SflowEventorSm::handleInitialized");
  eventorMgr_ = std::make_shared<EventorMgr>(
      inputs_.duveStatus, inputs_.writeCmdRingConfig, SflowAccelConstants::eventorContextV4,
      SflowAccelConstants::eventorContextV6, SflowAccelConstants::eventorExpandedSampleContextV4,
      SflowAccelConstants::eventorExpandedSampleContextV6);
  // Statuses that an earlier run left for FAPs that are no longer configured go, or are programmed again.
  for (const auto* published :
       {&inputs_.sflowAccelPPStatus->eventorStatus, &inputs_.sflowAccelResMgrConfig->eventorStatus}) {
    // A stale FAP that still has an Eventor port goes through the sequence, where handleFap
    // withdraws it and clears its engine. One without a port is withdrawn at once.
    for (const FapId fap : published->keys()) {
      if (!config.fapHas(fap)) {
        handleEventorFap(fap);
      }
    }
  }
  for (const FapId fap : config.fap.keys()) {
    handleEventorFap(fap);
  }
  // An engine may hold what an earlier agent programmed for a FAP that the start does not serve: every FAP with an
  // Eventor port runs the sequence, whose programming clears the engine of each one that is not configured by then,
  // as a start that never ran the feature leaves it.
  for (const FapId fap : inputs_.duveStatus->eventorPort.keys()) {
    if (!config.fapHas(fap)) {
      handleEventorFap(fap);
    }
  }
}

SflowEventorSm::~SflowEventorSm() = default;

Pelto::Ptr<SflowEventorSm> SflowEventorSmIs(SflowEventorSm::Inputs inputs) {
  return std::make_shared<SflowEventorSm>(std::move(inputs));
}

// An Eventor port that moved within its FAP's port list is the same system port: its engine is programmed again for
// the new place, as a start programs it.
void SflowEventorSm::handlePortMapVersion() {
  TRACE(0, "SflowEventorSm::handlePortMapVersion");
  // The set is emptied before the loop: a FAP whose port still has no place adds itself again when
  // it is next programmed, and so waits for the following version.
  for (const FapId fap : std::exchange(waitingForPortMap_, {})) {
    if (inputs_.sflowEventorConfig->fapHas(fap)) {
      handleEventorFap(fap);
    }
  }
  // Works on a copy because handleEventorFap may erase the FAP from eventorPlace_. A place that
  // has disappeared compares as different too, so it also counts as moved.
  for (const auto& [fap, place] : std::map(eventorPlace_)) {
    if (inputs_.sflowEventorConfig->fapHas(fap) && eventorPortPlace(fap) != place) {
      TRACE(0, "SflowEventorSm::handlePortMapVersion The Eventor port of FAP {} has moved", fap);
      handleEventorFap(fap);
    }
  }
}

// Being static, it needs no SflowEventorSm alive and makes an EventorMgr of its own. It writes to
// the engines directly, without the sequence and its delays.
void SflowEventorSm::clearEngines(const Pelto::Ptr<const Status>& duveStatus,
                                  const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) {
  TRACE(0, "SflowEventorSm::clearEngines");
  const EventorMgr eventorMgr(
      duveStatus, writeCmdRingConfig, SflowAccelConstants::eventorContextV4, SflowAccelConstants::eventorContextV6,
      SflowAccelConstants::eventorExpandedSampleContextV4, SflowAccelConstants::eventorExpandedSampleContextV6);
  // A FAP without an Eventor port is cleared too: it may have lost the port while its engine was programmed, and may
  // get one again while the feature is stopped, when nothing would program it.
  for (const FapId fap : duveStatus->fapRevision.keys()) {
    eventorMgr.clearEngine(fap);
  }
}

// Empty both without an Eventor port and without a port map entry. Unlike eventorPortId, it leaves
// no trace and does not put the FAP on the waiting list.
std::optional<PortMap> SflowEventorSm::eventorPortPlace(FapId fap) const {
  const auto port = inputs_.duveStatus->eventorPort.get(fap);
  return port ? inputs_.duveStatus->portMap.get(*port) : std::nullopt;
}

// Each call does one half of the work and picks it by thresholdState_. The first half arms
// thresholdClock_, which calls back here for the second; that one ends by parking the clock and
// returning to idle, ready for another round.
void SflowEventorSm::handleClock() {
  constexpr Qel::Seconds timeoutHold = 5.0;
  const auto contexts = {SflowAccelConstants::eventorContextV4, SflowAccelConstants::eventorContextV6};
  const std::vector<FapId> faps = inputs_.sflowEventorConfig->fap.keys();
  if (thresholdState_ == stateIdle) {
    inputs_.sflowAccelResMgrConfig->enableSamplingIs(false);
    for (const FapId fap : faps) {
      for (const EventorContextId context : contexts) {
        eventorMgr_->configureTxEngContextTimeOut(fap, context, 1);
      }
    }
    thresholdState_ = stateProgrammedTimeout;
    thresholdClock_.timeMinIs(Qel::activityManager()->clock()->now() + timeoutHold);
    return;
  }
  for (const FapId fap : faps) {
    configureEventorBuilder(fap);
    for (const EventorContextId context : contexts) {
      eventorMgr_->configureTxEngContextTimeOut(fap, context, 0);
    }
  }
  inputs_.sflowAccelResMgrConfig->enableSamplingIs(true);
  thresholdClock_.timeMinIs(Qel::endOfTime);
  thresholdState_ = stateIdle;
}

// One clock serves all steps of the sequence. A time of 0 is already past and so asks for the
// handler at once, while endOfTime leaves the clock idle until the next change.
void SflowEventorSm::armClock(Qel::Seconds time) { clock_.timeMinIs(time); }

// A programmed FAP is published in two places, and both entries have to go for it to count as
// withdrawn.
void SflowEventorSm::withdraw(FapId fap) {
  inputs_.sflowAccelPPStatus->eventorStatusDel(fap);
  inputs_.sflowAccelResMgrConfig->eventorStatusDel(fap);
}

// With an Eventor port, the FAP is queued once however many changes arrive, and the sequence goes
// back to its first step at once. This holds for a FAP that is no longer configured too: handleFap
// decides later whether to program or clear it. Without a port there is nothing to program, so its
// statuses go immediately.
void SflowEventorSm::handleEventorFap(FapId fap) {
  TRACE(0, "SflowEventorSm::handleEventorFap {}", fap);
  if (inputs_.duveStatus->eventorPortHas(fap)) {
    if (!eventorFapToProgram_.contains(fap)) {
      TRACE(0, "SflowEventorSm::handleEventorFap Disable eventor port {}", fap);
      eventorFapToProgram_.insert(fap);
    }
    state_ = stateDisableSampling;
    armClock(0);
    return;
  }
  TRACE(0, "SflowEventorSm::handleEventorFap Eventor port not found on fapId: {}, delete eventor status", fap);
  withdraw(fap);
  eventorPlace_.erase(fap);
  // A queued FAP means that the clock is already armed, so only the state is set back: the pending
  // tick runs the first step again. The sequence goes on even if the queue is now empty, because
  // its last step turns sampling back on.
  if (eventorFapToProgram_.erase(fap) != 0) {
    TRACE(0, "SflowEventorSm::handleEventorFap Invalid eventor port {} delete from eventorFapToProgram", fap);
    state_ = stateDisableSampling;
  }
}

// Each tick does one step and arms the next. After a change at 0 s, sampling stops at 0 s, engines
// are programmed at 45 s and sampling resumes at 75 s. A second change at 60 s moves these to 60,
// 105 and 135 s; the FAPs of the first change are still queued then and are programmed again, as
// only the last step empties the queue.
void SflowEventorSm::handleClockForEventorProgramming() {
  const Qel::Seconds now = Qel::activityManager()->clock()->now();
  switch (state_) {
    case stateDisableSampling:
      TRACE(0, "SflowEventorSm::handleClockForEventorProgramming state stateDisableSampling");
      inputs_.sflowAccelResMgrConfig->enableSamplingIs(false);
      for (const FapId fap : eventorFapToProgram_) {
        TRACE(0, "SflowEventorSm::handleClockForEventorProgramming Disable Eventor fap : {}", fap);
        // Only this entry goes for now. The one in sflowAccelPPStatus stays until handleFap or the
        // last step withdraws it, or is kept if programming succeeds.
        inputs_.sflowAccelResMgrConfig->eventorStatusDel(fap);
      }
      state_ = stateEventorProgramming;
      armClock(now + programmingDelay);
      break;
    case stateEventorProgramming:
      TRACE(0, "SflowEventorSm::handleClockForEventorProgramming state stateEventorProgramming");
      // A sequence that was restarted after this step still holds the results of its earlier pass,
      // which must not vouch for this one.
      programmed_.clear();
      for (const FapId fap : eventorFapToProgram_) {
        TRACE(0, "SflowEventorSm::handleClockForEventorProgramming handle fap : {}", fap);
        if (handleFap(fap)) {
          programmed_.insert(fap);
        }
      }
      state_ = stateEnableSampling;
      armClock(now + enablingDelay);
      break;
    case stateEnableSampling:
      TRACE(0, "SflowEventorSm::handleClockForEventorProgramming state stateEnableSampling");
      inputs_.sflowAccelResMgrConfig->enableSamplingIs(true);
      armClock(Qel::endOfTime);
      // Only a FAP whose engine has its datagram headers is ready.
      for (const FapId fap : eventorFapToProgram_) {
        // The configuration is checked again because 30 s have passed since programming.
        if (inputs_.sflowEventorConfig->fapHas(fap) && programmed_.contains(fap)) {
          TRACE(0, "SflowEventorSm::handleClockForEventorProgramming eventor status add for fap : {}", fap);
          inputs_.sflowAccelPPStatus->eventorStatusIs(fap);
          inputs_.sflowAccelResMgrConfig->eventorStatusIs(fap);
        } else {
          withdraw(fap);
        }
      }
      eventorFapToProgram_.clear();
      programmed_.clear();
      state_ = stateDisableSampling;
      break;
  }
}

// Runs the whole programming of one FAP; a true result lets the last step publish it. The engine
// has to be initialised first: if that fails, nothing else is written and the FAP waits for
// handlePortMapVersion.
bool SflowEventorSm::handleFap(FapId fap) {
  TRACE(0, "SflowEventorSm::handleFap {}", fap);
  if (!inputs_.sflowEventorConfig->fapHas(fap)) {
    TRACE(0, "SflowEventorSm::handleFap eventor status delete for fap : {}", fap);
    withdraw(fap);
    // An engine that no longer serves sFlow, after its last collector went, would still hold its datagrams.
    eventorMgr_->clearEngine(fap);
    return false;
  }
  if (!eventorMgr_->eventorInit(fap)) {
    TRACE(0, "SflowEventorSm::handleFap Fap: {} not ready yet.", fap);
    waitingForPortMap_.insert(fap);
    return false;
  }
  // Recorded only after a successful initialisation, so that handlePortMapVersion compares against
  // the place the engine was really set up for.
  if (const auto place = eventorPortPlace(fap)) {
    eventorPlace_.insert_or_assign(fap, *place);
  }
  eventorMgr_->configureContexts(fap, contextWords, expandedContextWords);
  eventorMgr_->configureTransmitHeaderSizes(fap, headerBytesV4, headerBytesV6);
  const U16 samples = numSamplesPerDatagram(inputs_.sflowEventorConfig->agentIpAddr().af());
  // The cast to U8 loses nothing, as numSamplesPerDatagram returns at most 10.
  eventorMgr_->configureSflowBuilders(fap, static_cast<U8>(samples), flowSampleSize, expandedFlowSampleSize);
  configureEventorBuilderForUnusedBuilders(fap);
  const bool written = configureEventorBuilder(fap);
  // A chip whose engine no Eventor write reaches has nothing to build datagrams with. Its engine is cleared, as a
  // start leaves it: an agent that ran accelerated sFlow on the Jericho3 family may have programmed it.
  const bool served = eventorServes(inputs_.duveStatus->fapRevision(fap));
  if (!served) {
    TRACE(0, "SflowEventorSm::handleFap Fap: {} has no Eventor that accelerated sFlow programs", fap);
    eventorMgr_->clearEngine(fap);
  }
  return written && served;
}

// A threshold in samples is taken as it is; otherwise it is in bytes and is rounded up to whole
// samples after the sFlow header is taken off. For IPv4, 1400 bytes give (1400 - 28) / 192 = 7.15,
// so 8 samples. A threshold no larger than the header gives 0, which also keeps the unsigned
// subtraction from wrapping.
U16 SflowEventorSm::numSamplesPerDatagram(Vorin::AddressFamily family) const {
  const SflowAccel::Config& config = *inputs_.sflowAccelConfig;
  const U32 threshold = config.datagramTransmissionThreshold();
  U32 samples = 0;
  if (config.datagramTransmissionThresholdType() == SflowAccel::thresholdInSamples) {
    samples = threshold;
  } else {
    const U32 header = family == Vorin::AddressFamily::ipv6 ? sflowHeaderV6 : sflowHeaderV4;
    samples =
        threshold <= header ? 0 : static_cast<U32>(std::ceil(static_cast<double>(threshold - header) / flowSampleSize));
  }
  // Ten expanded samples take 10 * 204 = 2040 bytes, just within the 2047 that 11 bits can
  // express; eleven would take 2244.
  if (samples > maxSamplesPerDatagram) {
    TRACE(0, "SflowEventorSm::numSamplesPerDatagram {} samples do not fit a queue; {} it is", samples,
          maxSamplesPerDatagram);
    samples = maxSamplesPerDatagram;
  }
  return static_cast<U16>(samples);
}

// The two failures differ: a missing port map entry puts the FAP on the waiting list for
// handlePortMapVersion, whereas a missing Eventor port does not, since its arrival is watched.
// `operation` names the caller in the trace.
std::optional<U16> SflowEventorSm::eventorPortId(FapId fap, const char* operation) {
  const auto port = inputs_.duveStatus->eventorPort.get(fap);
  if (!port) {
    TRACE(0, "SflowEventorSm::{} Eventor port not found on fapId: {}", operation, fap);
    return std::nullopt;
  }
  const auto place = inputs_.duveStatus->portMap.get(*port);
  if (!place) {
    TRACE(0, "SflowEventorSm::{} Port map not found for eventor port {} fapId: {}", operation, *port, fap);
    waitingForPortMap_.insert(fap);
    return std::nullopt;
  }
  return static_cast<U16>(place->fapPortId.value());
}

// Writes the headers of two builders, for plain and expanded samples, both of the agent's family.
// True means that both were handed complete headers; an unusable address or an unknown port
// returns false before anything is written.
bool SflowEventorSm::configureEventorBuilder(FapId fap) {
  TRACE(0, "SflowEventorSm::configureEventorBuilder {}", fap);
  const Vorin::IpGenAddr agent = inputs_.sflowEventorConfig->agentIpAddr();
  if (!usable(agent)) {
    TRACE(0, "Invalid configuration: AgentIP={}", agent);
    return false;
  }
  const bool v4 = agent.af() == Vorin::AddressFamily::ipv4;
  const EventorBuilderId builder = v4 ? SflowAccelConstants::eventorBuilderV4 : SflowAccelConstants::eventorBuilderV6;
  const EventorBuilderId expanded =
      v4 ? SflowAccelConstants::eventorExpandedSampleBuilderV4 : SflowAccelConstants::eventorExpandedSampleBuilderV6;
  const U16 samples = numSamplesPerDatagram(agent.af());
  if (samples == 0) {
    TRACE(0, "Invalid configuration: NumSamples={}", samples);
    // The headers of an earlier threshold would still count its samples: the builders are left without one, as a
    // start leaves them.
    const std::vector<U8> none(v4 ? headerBytesV4 : headerBytesV6);
    eventorMgr_->configureBuilderHeader(fap, builder, none);
    eventorMgr_->configureBuilderHeader(fap, expanded, none);
    return false;
  }
  TRACE(0, "SflowEventorSm::configureEventorBuilder fapId:{} agentIp: {} numSamples: {}", fap, agent, samples);
  const auto portId = eventorPortId(fap, "configureEventorBuilder");
  if (!portId) {
    return false;
  }
  // The two headers differ only in their lengths and IP checksum: 8 samples make a payload of 1536
  // bytes here and 1632 for the expanded builder.
  eventorMgr_->configureBuilderHeader(fap, builder, datagramHeader(*portId, agent, samples * flowSampleSize, fap));
  eventorMgr_->configureBuilderHeader(fap, expanded,
                                      datagramHeader(*portId, agent, samples * expandedFlowSampleSize, fap));
  return true;
}

// A missing port needs no result here: configureEventorBuilder, which handleFap calls next,
// depends on the same port and returns false.
void SflowEventorSm::configureEventorBuilderForUnusedBuilders(FapId fap) {
  const auto portId = eventorPortId(fap, "configureEventorBuilderForUnusedBuilders");
  if (!portId) {
    return;
  }
  TRACE(0, "SflowEventorSm::configureEventorBuilderForUnusedBuilders Configuring all unused builders");
  const std::vector<U8> header = datagramHeader(*portId, {}, unusedBuilderPayload, fap);
  for (U8 builder = SflowAccelConstants::firstUnusedBuilder.value(); builder < EventorMgr::numBuilders; ++builder) {
    eventorMgr_->configureBuilderHeader(fap, EventorBuilderId(builder), header);
  }
}

// Offsets: 0 the port word, 2 and 8 the MAC addresses, 14 the VLAN tag, 18 the EtherType, 20 the
// IP header, 40 the UDP header and 48 the sFlow fields. An address of neither family gets the
// 64-byte form with those last fields left zero.
std::vector<U8> SflowEventorSm::datagramHeader(U16 portId, const Vorin::IpGenAddr& agent, U32 payloadBytes,
                                               FapId fapId) {
  // The outer header is IPv4 for an agent of either family.
  const bool v6 = agent.af() == Vorin::AddressFamily::ipv6;
  const U32 sflowHeader = v6 ? sflowHeaderV6 : sflowHeaderV4;
  Writer header(v6 ? headerBytesV6 : headerBytesV4);
  // The port takes the low 10 bits and the mask keeps it clear of the marker in the top bit: port
  // 0x123 gives 0x8123.
  header.u16(0, U32{ptchParserStart} << 8 | (portId & portIdBits));
  header.bytes(2, destinationMac);
  header.bytes(8, sourceMac);
  header.u16(14, vlanTpid);
  header.u16(16, collectorVlan);
  header.u16(18, ipv4EtherType);
  header.u8(20, ipv4VersionAndLength);
  // Covers everything from the IP header on, including the 12 sFlow bytes not written here. For
  // 1536 bytes of samples and an IPv4 agent it is 1536 + 20 + 8 + 28 = 1592; the UDP length below
  // leaves out the IP header and is 1572.
  header.u16(22, payloadBytes + ipHeaderBytes + udpHeaderBytes + sflowHeader);
  header.u8(28, timeToLive);
  header.u8(29, udpProtocol);
  header.u32(32, sourceAddress);
  header.u32(36, destinationAddress);
  // Has to follow every other write to bytes 20 to 39, as the sum covers them all and expects its
  // own field to be zero.
  header.u16(30, header.checksum(20, ipHeaderBytes));
  header.u16(40, sourcePort);
  header.u16(42, collectorPort);
  header.u16(44, payloadBytes + udpHeaderBytes + sflowHeader);
  if (agent.af() == Vorin::AddressFamily::ipv4) {
    header.u32(48, sflowVersion);
    header.u32(52, 1);
    header.u32(56, agent.v4Addr());
    // The number sent is one above the FAP's id, so FAP 0 appears as 1.
    header.u32(60, fapId.value() + 1U);
  } else if (v6) {
    header.u32(48, sflowVersion);
    // In sFlow, address type 2 announces a 16-byte IPv6 address, where type 1 above announces 4
    // bytes; the FAP's number therefore moves from offset 60 to 72.
    header.u32(52, 2);
    header.bytes(56, agent.v6Addr());
    header.u32(72, fapId.value() + 1U);
  }
  return header.take();
}

}  // namespace Hardware::Duve::Mivo
