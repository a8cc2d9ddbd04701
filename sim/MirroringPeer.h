#pragma once

#include "platform/entities/Interface.h"
#include "platform/entities/Mirroring.h"
#include "platform/framework/Task.h"
#include "sim/Peer.h"

namespace Sim {

/// The mirroring agent's stand-in. It writes each session of "mirroring/config" into "mirroring/hwconfig", its id
/// first: the one given, else the lowest that no session holds, kept while the session lives and the configuration
/// gives it to no other session. Then it publishes
/// whether the session has several targets, and a forwarding model entry for each target. What it wrote it removes
/// in reverse. Sessions that it did not write it leaves alone. Like the agent it stands in for, it passes on only what
/// changed: a session's settings, or the sources that came, went or changed.
class MirroringPeer : public Peer {
 public:
  explicit MirroringPeer(Switch& sw);

 private:
  void sync();
  void write(const Pelto::String& name, const Mirroring::Session& wanted);
  void writeSource(Mirroring::Session& session, const Pelto::String& srcName, const Mirroring::Session& wanted);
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
  /// What changed since the last sync: the sessions whose settings did, and the sources that did of the others.
  std::set<Pelto::String> dirtySessions_;
  std::map<Pelto::String, std::set<Pelto::String>> dirtySources_;
  Pelto::Ptr<Qel::Reactor> sessionWatcher_;
  Ruk::Task syncTask_{"Sim::MirroringPeer-sync", callback(&MirroringPeer::sync)};
};

}  // namespace Sim
