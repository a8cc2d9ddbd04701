#pragma once

#include "platform/framework/IntfId.h"
#include "sim/Service.h"

namespace Hardware::Duve::Ipkgv {
struct IpkgvClientConfig;
struct IpkgvClientStatus;
}  // namespace Hardware::Duve::Ipkgv

namespace Sim {

class Switch;

/// The label service. It answers every change of a client's labels in its turn: a label asked for an interface is
/// reported as programmed (0 while failing), a label taken back is no longer reported. Each change is answered as it
/// was made, so a label taken back and asked for again before its turn is reported gone, then back.
class IpkgvService : public Service {
 public:
  explicit IpkgvService(Switch& sw);

 private:
  struct Client {
    Pelto::Ptr<const Hardware::Duve::Ipkgv::IpkgvClientConfig> config;
    Pelto::Ptr<Hardware::Duve::Ipkgv::IpkgvClientStatus> status;
  };

  void watchClient(Switch& sw, const char* configPath, const char* statusPath);
  void answerLater(const Client& client, Vorin::IntfId intf);

  std::vector<Client> clients_;
};

}  // namespace Sim
