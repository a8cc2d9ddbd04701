/*
 * Supplies a gtest fixture whose entities are plain objects in memory, so that a test needs no
 * running agent. The constructor ties the status entities to the common data, and the helpers fill
 * those same objects, so that code handed either one sees what the test wrote. The helpers for
 * tool groups and components write both directions of a relation, which must agree.
 */
#pragma once

#include <gtest/gtest.h>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/query/TapAggTypes.h"

namespace Hardware::Duve::Mivo {

/// The entities that the TAP queries read, filled by hand. Ethernet1 to Ethernet8 have the system ports 101 to 108.
class TapModelTest : public testing::Test {
 protected:
  using ComponentKey = Nox::NoxTapAgg::ComponentKey;
  using GroupId = VaveZirUze::GroupId;
  using IntfId = Vorin::IntfId;

  TapModelTest() {
    smcd->statusIs(mivoStatus);
    smcd->tunnelStatusIs(tunnelStatus);
    for (U32 n = 1; n <= 8; ++n) {
      // Both directions are filled: Ethernet3 gives 103, and 103 leads back to Ethernet3. The lag
      // gets no system port here.
      duveStatus->systemPhyPortIdIs(eth(n), SystemPhyPortId(100 + n));
      smcd->sppidToIntfIdIs(SystemPhyPortId(100 + n), eth(n));
    }
  }

  static IntfId eth(U32 number) { return IntfId(Qel::format("Ethernet{}", number)); }

  // Ports are only added: a second call with the same name withdraws none of the first call's
  // ports.
  void toolGroupIs(const Pelto::String& name, const std::vector<IntfId>& ports) {
    for (const IntfId port : ports) {
      fwdInfo->toolPortIs(port);
      fwdInfo->toolGroupMapIs(name)->toolPortIs(port, true);
      fwdInfo->toolPortMapIs(port)->groupIs(name, true);
    }
  }

  /// The outlif of group g is 1000 + g.
  void outlifIs(U16 group) { tunnelStatus->groupIdOutlifMapIs(GroupId(group), {GroupId(group), Outlif(1000 + group)}); }

  Pelto::Ptr<Nox::NoxTapAgg::Component> componentIs(const ComponentKey& key, U16 group) {
    const auto component = fwdInfo->componentIs(key);
    component->groupIdIs(group);
    // A key with destinations a and b is entered under both names, so that either one leads to it.
    for (const Pelto::String& name : key.allDestinations()) {
      fwdInfo->componentDestinationKeyMapIs(name)->componentKeyIs(key);
    }
    return component;
  }

  const IntfId lag{"Port-Channel1"};
  // Members are initialised in the order of their declaration, so this one must stay above smcd,
  // whose initialiser takes it.
  const Pelto::Ptr<Status> duveStatus = std::make_shared<Status>();
  const Pelto::Ptr<MivoStatus> mivoStatus = std::make_shared<MivoStatus>();
  const Pelto::Ptr<TapAggTunnelStatus> tunnelStatus = std::make_shared<TapAggTunnelStatus>();
  const Pelto::Ptr<DuveMivoCommonData> smcd = std::make_shared<DuveMivoCommonData>("smcd", duveStatus, nullptr);
  const Pelto::Ptr<Nox::NoxTapAgg::ForwardingInformation> fwdInfo =
      std::make_shared<Nox::NoxTapAgg::ForwardingInformation>();
};

}  // namespace Hardware::Duve::Mivo
