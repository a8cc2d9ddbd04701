#pragma once

#include <variant>

#include "platform/entities/DuveStatus.h"
#include "platform/entities/EgressResource.h"
#include "platform/framework/Bitmap.h"
#include "sim/AgentProcess.h"
#include "sim/Service.h"

namespace Sim {

/// The service that hands out egress encapsulations. It creates the status of a client when the client appears, and
/// gives each request of it, of whatever kind, an outlif of its own from one pool; the answer stays while the request
/// does. A request that is refused ("sim/egressResource") waits until there is room.
class EgressResourceService : public Service {
 public:
  static constexpr U32 firstOutlif = 0x20000;
  static constexpr U32 lastOutlif = firstOutlif + 0xFFFF;

  explicit EgressResourceService(Switch& sw);

  void handleAgentStarted() override;

 private:
  using ArpKey = Hardware::Duve::ArpKey;
  using SflowAttrKey = Hardware::Duve::SflowAttrKey;
  using TunnelAttrKey = Hardware::Duve::TunnelAttrKey;
  using Key = std::variant<ArpKey, SflowAttrKey, TunnelAttrKey>;

  /// In the Jericho3 FPP mode accelerated sFlow answers itself: a status of its client here would displace its own.
  bool servedElsewhere(const Pelto::String& client) const;
  /// The FPP mode's toggle as `sim/process` sets it for the agent's next start.
  bool fppToggle() const;
  void handleClients();
  void handleClient(const Pelto::String& client);
  void handleRequest(const Pelto::String& client, const Key& key);
  void serveWaiting();

  const Pelto::Ptr<const Hardware::Duve::L3EgressResource::Config> config_;
  const Pelto::Ptr<Hardware::Duve::L3EgressResource::Status> status_;
  const Pelto::Ptr<const Hardware::Duve::Status> duveStatus_;
  const Pelto::Ptr<const ProcessKnobs> process_;
  /// The toggle as the running agent, or the last one, read it at its start.
  bool fppToggle_ = fppToggle();
  Ruk::NumAllocator outlifs_{firstOutlif, lastOutlif};
  std::deque<std::pair<Pelto::String, Key>> waiting_;
  Pelto::Ptr<Qel::Reactor> watchers_;
};

}  // namespace Sim
