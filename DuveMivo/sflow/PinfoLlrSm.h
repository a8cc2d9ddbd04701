#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/Reactor.h"

namespace Hardware {
struct SwTable;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct PinfoLlrConfig;

/// Gives each port the statistics code that sampling wants of it, in the PinfoLlr entry of its FAP, core and FAP port:
/// the accelerator's code if it has one, else the software's, else 0. It writes only the statistics field, through
/// the agent's share of the shared table, and keeps no state of its own.
class PinfoLlrSm : public Qel::Reactor {
 public:
  static constexpr U16 sflowStatCodeNone = 0;

  /// Rebuilds the table from nothing: an earlier run's entries go first.
  PinfoLlrSm(Pelto::Ptr<const PinfoLlrConfig> swSflowConfig, Pelto::Ptr<const PinfoLlrConfig> hwSflowConfig,
             Pelto::Ptr<SwTable> pinfoLlrStat, Pelto::Ptr<const DuveMivoCommonData> smcd);

  /// While the agent is idle: the entries of every FAP in service go. The configurations stay.
  void doCleanup();
  /// Rebuilds the table as at creation.
  void handleInitialized();
  /// A port that has moved leaves its code at its old place, where it would apply to the port that comes there: the
  /// entries of places where no port that may have one is go, and each port's code is written where it is now.
  void handlePortMapVersion();

 private:
  /// Whether a port of that kind has an entry of its own.
  static bool mayHaveEntry(Vorin::IntfId intf);
  void handleActiveFapId(FapId fapId);
  void handleIntf(Vorin::IntfId intf);
  void handleSwIntf(Vorin::IntfId intf);
  void handleHwIntf(Vorin::IntfId intf);

  const Pelto::Ptr<const PinfoLlrConfig> swSflowConfig_;
  const Pelto::Ptr<const PinfoLlrConfig> hwSflowConfig_;
  const Pelto::Ptr<SwTable> pinfoLlrStat_;
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
};

}  // namespace Hardware::Duve::Mivo
