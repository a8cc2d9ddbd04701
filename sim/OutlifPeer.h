#pragma once

#include "platform/entities/MivoStatus.h"
#include "platform/framework/Bitmap.h"
#include "sim/Service.h"

namespace Sim {

/// The agent that gives every TAP group an outlif of its own: it publishes one after the group's destination record
/// appears, and removes it after the record goes. A group that is refused one ("sim/outlif") waits until there is room.
class OutlifPeer : public Service {
 public:
  static constexpr U32 firstOutlif = 0x1000;
  static constexpr U32 lastOutlif = firstOutlif + 0xFFFF;

  explicit OutlifPeer(Switch& sw);

 private:
  void handleDestination(VaveZirUze::GroupId group);
  void withdraw(VaveZirUze::GroupId group);
  void serveWaiting();

  const Pelto::Ptr<const Hardware::Duve::Mivo::MivoStatus> mivoStatus_;
  const Pelto::Ptr<Hardware::Duve::Mivo::TapAggTunnelStatus> tunnelStatus_;
  Ruk::NumAllocator outlifs_{firstOutlif, lastOutlif};
  /// In the order in which they asked.
  std::deque<VaveZirUze::GroupId> waiting_;
};

}  // namespace Sim
