#pragma once

#include <map>
#include <set>
#include <vector>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Timer.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::SflowAccel {
struct Config;
}

namespace Hardware::Duve::Mivo {

class EventorMgr;

/// Makes the Eventor engine of every FAP of `SflowEventorConfig` build sFlow datagrams. Each change runs one sequence
/// for the whole system: sampling off at once, the queued FAPs programmed 45 s later, and sampling on again 30 s after
/// that, when the FAPs whose datagram headers were written are published as programmed. A change during a sequence
/// starts it again.
class SflowEventorSm : public Qel::Reactor {
 public:
  enum EventorProgrammingState : U8 { stateDisableSampling = 0, stateEventorProgramming = 1, stateEnableSampling = 2 };

  static constexpr Qel::Seconds programmingDelay = 45.0;
  static constexpr Qel::Seconds enablingDelay = 30.0;
  static constexpr U16 flowSampleSize = 192;
  static constexpr U16 expandedFlowSampleSize = 204;
  /// The most samples whose queue the engine's 11-bit queue size holds, expanded ones included.
  static constexpr U16 maxSamplesPerDatagram = 10;

  struct Inputs {
    Pelto::Ptr<const SflowEventorConfig> sflowEventorConfig;
    Pelto::Ptr<const SflowAccel::Config> sflowAccelConfig;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<SchanAccel::CmdRingConfig> writeCmdRingConfig;
    Pelto::Ptr<SflowAccelResourceMgrConfig> sflowAccelResMgrConfig;
    Pelto::Ptr<SflowAccelPPStatus> sflowAccelPPStatus;
  };

  explicit SflowEventorSm(Inputs inputs);
  ~SflowEventorSm() override;

  /// Queues again the configured FAPs whose programming found no core or port of their Eventor port, and those whose
  /// Eventor port has moved.
  void handlePortMapVersion();
  /// Accelerated sFlow stops, or a start finds it stopped after a run that may have programmed engines: the engine of
  /// each FAP, with an Eventor port or without, is cleared, as a start without the feature leaves it.
  static void clearEngines(const Pelto::Ptr<const Status>& duveStatus,
                           const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig);
  /// Reprograms the datagram headers of every configured FAP with sampling off and the IPv4 and IPv6 contexts timing
  /// out at once, then, 5 s later, restores their time-outs and sampling. Nothing calls it yet.
  void handleClock();

  /// The samples that one datagram carries with an agent address of the family: at most `maxSamplesPerDatagram`.
  U16 numSamplesPerDatagram(Vorin::AddressFamily family) const;
  EventorProgrammingState eventorProgrammingState() const { return state_; }

  /// The header that a builder's datagrams begin with, for a payload of `payloadBytes` after it. Without an agent
  /// address the sFlow fields are zero.
  static std::vector<U8> datagramHeader(U16 portId, const Vorin::IpGenAddr& agent, U32 payloadBytes, FapId fapId);

 private:
  void handleEventorFap(FapId fap);
  void handleClockForEventorProgramming();
  /// Whether the headers of the agent's family were written.
  bool handleFap(FapId fap);
  bool configureEventorBuilder(FapId fap);
  void configureEventorBuilderForUnusedBuilders(FapId fap);
  /// The FAP port of the FAP's Eventor port; none, with a trace, when the status lacks it.
  std::optional<U16> eventorPortId(FapId fap, const char* operation);
  /// Where the FAP's Eventor port is, if it has one with a place.
  std::optional<PortMap> eventorPortPlace(FapId fap) const;
  void withdraw(FapId fap);
  void armClock(Qel::Seconds time);

  Inputs inputs_;
  Pelto::Ptr<EventorMgr> eventorMgr_;
  Ruk::Timer clock_;
  EventorProgrammingState state_ = stateDisableSampling;
  enum ThresholdProgrammingState : U8 { stateIdle = 0, stateProgrammedTimeout = 1 };
  ThresholdProgrammingState thresholdState_ = stateIdle;
  Ruk::Timer thresholdClock_;
  std::set<FapId> eventorFapToProgram_;
  /// The FAPs of the running sequence whose datagram headers were written.
  std::set<FapId> programmed_;
  /// The FAPs whose Eventor port had no core or no port map entry when they were programmed.
  std::set<FapId> waitingForPortMap_;
  /// The place of the Eventor port that each FAP's engine was last initialised for: its core selects the engine's
  /// pipe, and its FAP port heads every datagram.
  std::map<FapId, PortMap> eventorPlace_;
};

Pelto::Ptr<SflowEventorSm> SflowEventorSmIs(SflowEventorSm::Inputs inputs);

}  // namespace Hardware::Duve::Mivo
