#pragma once

#include "platform/duve/Ids.h"
#include "platform/reactive/Oyx.h"

namespace Hardware::Duve::Recirculation {
struct ClientGrantDir;
}

namespace Hardware::Duve::Mivo {

struct MivoStatus;

/// Copies the recirculation ports granted to the client "mirroring" into `MivoStatus.mirrorRecircPortMap`, by grant
/// name, which is the session's. A grant's `success`, `version` and granted flags are not read: a port that it holds is
/// the entry, the last one reported if it holds several, and the removal of any of them deletes the entry. After a
/// restart the entries that no grant produces again are deleted.
class MirroringRecircPortGrantSm : public Oyx::Machine {
 public:
  static constexpr const char* mirroringClient = "mirroring";

  MirroringRecircPortGrantSm(Pelto::Ptr<const Recirculation::ClientGrantDir> grantDir, Pelto::Ptr<MivoStatus> status,
                             const Oyx::SmControl& duvoControl);

 private:
  using Sm = MirroringRecircPortGrantSm;
  using String = Pelto::String;

  void eventToOyx_pipeline0(const String& client, const String& name, const RecircPort& port,
                            const std::optional<bool>& granted);

  const Pelto::Ptr<const Recirculation::ClientGrantDir> grantDir_;
  const Pelto::Ptr<MivoStatus> status_;

  Oyx::Stream<String, String, RecircPort, std::optional<bool>> oyx_pipeline0_{*this, "oyx_pipeline0", 0,
                                                                              &Sm::eventToOyx_pipeline0};
  Oyx::CollectionOutput<String> statusMirrorRecircPortMapOutput_{*this, "statusMirrorRecircPortMapOutput"};
};

}  // namespace Hardware::Duve::Mivo
