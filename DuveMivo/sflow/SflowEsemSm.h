#pragma once

#include <map>
#include <set>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/framework/Reactor.h"

namespace Bridging {
struct Config;
}
namespace Interface {
struct SubIntfStatusDir;
}
namespace Sflow {
struct Status;
}
namespace Hardware::SflowAccel {
struct Mapping;
}
namespace Hardware::DuveLag {
struct Status;
}
namespace Hardware::Duve {
struct SubIntfOutLifStatus;
}

namespace Hardware::Duve::Mivo {

class SflowEsemSmOyxHelper;
class SflowEsemIntfSm;
class SflowEsemIngressSubIntfSm;
class SflowEsemEgressSubIntfSm;

/// Keeps `SflowEsemEntries`: the entries of ports, LAGs and sub-interfaces that its three machines derive, and for each
/// entry of a LAG or of a LAG's sub-interface one more per member of the LAG, whose destination carries the member id
/// above the LAG id.
class SflowEsemSm : public Qel::Reactor {
 public:
  struct Inputs {
    Pelto::Ptr<const SflowAccel::Mapping> sflowAccelMapping;
    Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const SubIntfOutLifStatus> subIntfOutlifStatus;
    Pelto::Ptr<const DuveLag::Status> duveLagStatus;
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<SflowEsemEntries> sflowEsemEntries;
    Pelto::Ptr<const Bridging::Config> bridgingConfig;
  };

  explicit SflowEsemSm(Inputs inputs);
  /// Takes the member entries of every LAG out of the entries; the others are their owner's.
  ~SflowEsemSm() override;

 private:
  /// A LAG's keys, and the member keys derived for each member.
  struct LagCache {
    std::set<SflowEsemKey> esemKeySet;
    std::map<Vorin::IntfId, std::set<SflowEsemKey>> memberCache;
  };
  using Members = std::map<Vorin::IntfId, LagMemberId>;

  void handlePublicStreamOutput(const SflowEsemKey& key, const std::optional<SflowEsemValue>& value);
  void handleLag(const SflowEsemKey& key, const std::optional<SflowEsemValue>& value);
  void handleLagStatus(Vorin::IntfId lag);
  void handleLagMember(Vorin::IntfId lag, Vorin::IntfId member, bool present);
  /// A port's place changed: as a LAG member it leaves and joins again where that changes its keys.
  void handleMemberPort(Vorin::IntfId port);
  /// The key of the member of a LAG, or none where the member's chip gives it none.
  std::optional<SflowEsemKey> memberKey(const SflowEsemKey& key, Vorin::IntfId member, LagMemberId memberId,
                                        const char* operation) const;
  FapType fapTypeFromIntfId(Vorin::IntfId intf) const;

  Inputs inputs_;
  Pelto::Ptr<SflowEsemSmOyxHelper> helper_;
  std::map<Vorin::IntfId, LagCache> lagCache_;
  /// The members of each LAG as last seen, by which a change of the LAG's status is told.
  std::map<Vorin::IntfId, Members> lagMembers_;
  Pelto::Ptr<SflowEsemIntfSm> sflowEsemIntfSm_;
  Pelto::Ptr<SflowEsemIngressSubIntfSm> sflowEsemIngressSubIntfSm_;
  Pelto::Ptr<SflowEsemEgressSubIntfSm> sflowEsemEgressSubIntfSm_;
};

Pelto::Ptr<SflowEsemSm> SflowEsemSmIs(SflowEsemSm::Inputs inputs);

/// Whether a LAG key's destination is already shaped for a chip of this type, so that its members get no keys of
/// their own.
bool lagDestinationIsShaped(U32 destination, FapType fapType);

}  // namespace Hardware::Duve::Mivo
