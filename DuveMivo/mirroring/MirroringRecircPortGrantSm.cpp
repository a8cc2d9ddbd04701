#include "DuveMivo/mirroring/MirroringRecircPortGrantSm.h"

#include "platform/entities/MivoStatus.h"
#include "platform/entities/Recirculation.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

using Recirculation::ClientGrantDir;
using Recirculation::Grant;
using Recirculation::GrantDir;

MirroringRecircPortGrantSm::MirroringRecircPortGrantSm(Pelto::Ptr<const ClientGrantDir> grantDir,
                                                       Pelto::Ptr<MivoStatus> status, const Oyx::SmControl& duvoControl)
    : Machine({"Hardware::Duve::Mivo::MirroringRecircPortGrantSm", "MirroringRecircPortGrantSm"}, duvoControl),
      grantDir_(Oyx::required(grantDir, "grantDir()")),
      status_(Oyx::required(status, "status()")) {
  input("GrantDirSm0", grantDir_)
      .each(&ClientGrantDir::client, "ClientSm1")
      .each(&GrantDir::grant, "GrantSm2")
      .items(&Grant::recircPort, oyx_pipeline0_);
  statusMirrorRecircPortMapOutput_.reconciles(status_->mirrorRecircPortMap).after(oyx_pipeline0_);
  start();
}

void MirroringRecircPortGrantSm::eventToOyx_pipeline0(const String& client, const String& name, const RecircPort& port,
                                                      const std::optional<bool>& granted) {
  TRACE(7, "Line 17: from( grantDir.client[].grant[].recircPort[] ): client={} name={} port={} granted={}", client,
        name, port, granted);
  if (!filter(client == mirroringClient, "( client == \"mirroring\" )")) {
    return;
  }
  statusMirrorRecircPortMapOutput_.seenIs(name);
  into("status.mirrorRecircPortMap[ name ]", name)
      .write(status_->mirrorRecircPortMap, granted ? std::optional(port) : std::nullopt);
}

}  // namespace Hardware::Duve::Mivo
