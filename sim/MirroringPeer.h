#pragma once

#include "platform/entities/Interface.h"
#include "platform/entities/Mirroring.h"
#include "platform/framework/Task.h"
#include "sim/Peer.h"

namespace Sim {

/// The mirroring agent's stand-in. It writes each session of "mirroring/config" into "mirroring/hwconfig", its id
/// first: the one given, else the lowest that no session holds, kept while the session lives. Then it publishes
/// whether the session has several targets, and a forwarding model entry for each target. What it wrote it removes
/// in reverse. Sessions that it did not write it leaves alone.
class MirroringPeer : public Peer {
 public:
  explicit MirroringPeer(Switch& sw);

 private:
  void sync();
  void write(const Pelto::String& name, const Mirroring::Session& wanted);
  void remove(const Pelto::String& name);
  U32 idFor(const Pelto::String& name, const Mirroring::Session& wanted);
  void publishTargets();

  Pelto::Ptr<const Mirroring::Config> config_;
  Pelto::Ptr<Mirroring::Config> hwConfig_;
  Pelto::Ptr<Mirroring::Status> status_;
  Pelto::Ptr<Interface::IntfForwardingModelInputDir> forwardingModel_;
  /// The sessions written, and the ids that they hold.
  std::map<Pelto::String, U32> written_;
  std::set<Vorin::IntfId> targets_;
  Pelto::Ptr<Qel::Reactor> sessionWatcher_;
  Ruk::Task syncTask_{"Sim::MirroringPeer-sync", callback(&MirroringPeer::sync)};
};

}  // namespace Sim
