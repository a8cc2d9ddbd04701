#include "sim/IpkgvService.h"

#include "platform/entities/Ipkgv.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

using namespace Hardware::Duve::Ipkgv;

constexpr const char* knobsPath = "sim/ipkgv";

}  // namespace

IpkgvService::IpkgvService(Switch& sw) : Service("IpkgvService", sw.entity<ServiceKnobs>(knobsPath)) {
  watchClient(sw, "hardware/duve/ipkgvLabel/config/mivoPostcard", "hardware/duve/ipkgvLabel/status/mivoPostcard");
  watchClient(sw, "hardware/duve/ipkgvLabel/config/mivoIp6Postcard", "hardware/duve/ipkgvLabel/status/mivoIp6Postcard");
}

void IpkgvService::watchClient(Switch& sw, const char* configPath, const char* statusPath) {
  const Client client{sw.entity<IpkgvClientConfig>(configPath), sw.entity<IpkgvClientStatus>(statusPath)};
  clients_.push_back(client);
  watch(client.config->ipkgvConfig, [this, client](Vorin::IntfId intf) { answerLater(client, intf); });
}

// The answer is taken as the change left the label: later changes are answered in their own turns.
void IpkgvService::answerLater(const Client& client, Vorin::IntfId intf) {
  later([this, client, intf, label = client.config->ipkgvConfig.get(intf)] {
    if (!label) {
      client.status->ipkgvStatusDel(intf);
      return;
    }
    const U8 programmed = failing() ? 0 : *label;
    if (const auto existing = client.status->ipkgvStatus(intf)) {
      existing->labelIs(programmed);
      return;
    }
    // Inserted filled: the label is all that a reader looks for.
    auto status = std::make_shared<IpkgvStatus>(intf.stringValue());
    status->intfIdIs(intf);
    status->labelIs(programmed);
    client.status->ipkgvStatusIs(intf, status);
  });
}

}  // namespace Sim
