#pragma once

#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Bitmap.h"
#include "sim/Service.h"

namespace Sim {

/// The agent that gives every TAP group an outlif of its own: it publishes one after the group's destination record
/// appears, and removes it after the record goes. A group that is refused one ("sim/outlif") waits until there is room.
///
/// In mode Jericho with a Jericho2 FAP it also gives each tool port and tool LAG its outlif in the agent's
/// `toolPortToOutLifMap`, and removes the entry with the tool port. Nobody watches that map, so after each new entry it
/// withdraws the outlifs of the groups and publishes them again. Entries that it did not write (the agent's own, from
/// its egress-resource client, without a Jericho2 FAP) it leaves alone; once such an entry goes, it gives the port one.
class OutlifPeer : public Service {
 public:
  static constexpr U32 firstOutlif = 0x1000;
  static constexpr U32 lastOutlif = firstOutlif + 0xFFFF;

  explicit OutlifPeer(Switch& sw);

 private:
  void handleDestination(VaveZirUze::GroupId group);
  void withdraw(VaveZirUze::GroupId group);
  void serveWaiting();
  void handleToolPort(Vorin::IntfId intf);
  bool servesToolPorts() const;

  const Pelto::Ptr<const Hardware::Duve::Mivo::MivoStatus> mivoStatus_;
  const Pelto::Ptr<Hardware::Duve::Mivo::MivoStatus> agentStatus_;
  const Pelto::Ptr<Hardware::Duve::Mivo::TapAggTunnelStatus> tunnelStatus_;
  const Pelto::Ptr<const Hardware::Duve::Status> duveStatus_;
  const Pelto::Ptr<const TapAgg::HwConfig> hwConfig_;
  Ruk::NumAllocator outlifs_{firstOutlif, lastOutlif};
  Ruk::NumAllocator toolOutlifs_{lastOutlif + 1, lastOutlif + 0x1000};
  /// The tool outlifs given, by tool interface.
  std::map<Vorin::IntfId, U32> givenToolOutlif_;
  /// In the order in which they asked.
  std::deque<VaveZirUze::GroupId> waiting_;
};

}  // namespace Sim
