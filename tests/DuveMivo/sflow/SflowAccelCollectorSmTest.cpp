#include "DuveMivo/sflow/SflowAccelCollectorSm.h"
#include "platform/nox/VrfVlanSelectorSm.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Lines = std::vector<std::string>;

/// The collector machine with the VLAN selector before it, as the acceleration gate makes them. The VLAN of each VRF
/// comes from "ip/status" and "ip6/status"; what the machine hands over stands at "sim/sflowCollectorInfo".
class SflowAccelCollectorSmTest : public testing::Test {
 protected:
  void start() {
    selector = std::make_shared<Sflow::VrfVlanSelectorSm>(
        sw.entity<Ip::Status>("ip/status"), sw.entity<Ip6::Status>("ip6/status"), nullptr, nullptr, vrfVlanStatus);
    sm = std::make_shared<SflowAccelCollectorSm>(sw.entity<Sflow::Status>("sflow/status"), vrfVlanStatus, info,
                                                 ppMapping, sw.entity<SflowAccel::Status>(statusPath));
  }

  /// A restart of the agent: the machines go without a word, and the local entities with them.
  void restart() {
    sm->hasNotificationActiveIs(false);
    info = std::make_shared<SflowCollectorInfo>();
    sm.reset();
    selector.reset();
    vrfVlanStatus = std::make_shared<Sflow::VrfVlanSelectorStatus>();
    start();
  }

  /// "collector:port from source vlan V in VRF" for each collector handed over.
  Lines collectors() const {
    Lines result;
    for (const auto& [collector, vrf] : info->collectorInfo) {
      result.push_back(Qel::format("{}:{} from {} vlan {} in {}", collector.dstIp, collector.port, collector.srcIp,
                                   collector.vlanId, vrf));
    }
    return result;
  }

  std::string agent() const { return info->agentIpAddr().stringValue(); }
  std::string collectorVrf() const { return ppMapping->collectorVrf().stringValue(); }

  /// The state of one collector, in `ip4Collectors` or `ip6Collectors`; -1 when it has none.
  int state(const std::string& vrf, const std::string& ip, U16 port, bool ipv4 = true) {
    const auto status = sw.entity<SflowAccel::Status>(statusPath)->collectorStatus(L3::VrfName(vrf));
    if (!status) {
      return -1;
    }
    const Vorin::IpAndPort key{*Vorin::IpGenAddr::parse(ip), port};
    const auto* reason = (ipv4 ? status->ip4Collectors : status->ip6Collectors).find(key);
    return reason ? int(*reason) : -1;
  }

  static constexpr const char* statusPath = "hardware/sflowAccel/status/duve";
  static constexpr const char* vrfDefault = R"(
    ip/status: {vrfVlan: {default: {vlanId: 120}}}
    sflow/status:
      sflowVrfStatus:
        default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}})";
  /// A second VRF, with an agent address and a collector of its own.
  static constexpr const char* vrfRed = R"(
    ip/status: {vrfVlan: {red: {vlanId: 130}}}
    sflow/status:
      sflowVrfStatus:
        red: {sendingSflowDatagrams: true, srcIpAddr: 10.2.2.2, collectorIpAndPort: {c2: {ip: 10.0.0.9, port: 7000}}})";

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<Sflow::VrfVlanSelectorStatus> vrfVlanStatus = std::make_shared<Sflow::VrfVlanSelectorStatus>();
  Pelto::Ptr<SflowCollectorInfo> info = std::make_shared<SflowCollectorInfo>();
  Pelto::Ptr<SflowAccelPPMapping> ppMapping = sw.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping");
  Pelto::Ptr<Sflow::VrfVlanSelectorSm> selector;
  Pelto::Ptr<SflowAccelCollectorSm> sm;
};

TEST_F(SflowAccelCollectorSmTest, ServesTheCollectorsOfTheAgentAddressFamily) {
  sw.patch(vrfDefault);
  start();
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
  EXPECT_EQ(agent(), "10.1.1.1");
  EXPECT_EQ(collectorVrf(), "default");
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);

  // An IPv6 source makes the agent address IPv6: the IPv4 collector goes, and says why.
  sw.patch("sflow/status: {sflowVrfStatus: {default: {srcIp6Addr: 2001:db8::1}}}");
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(agent(), "2001:db8::1");
  EXPECT_TRUE(sm->ip6CollectorInUse());
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 4);

  // An IPv6 collector is served once its VRF has a VLAN for IPv6.
  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIp6AndPort: {c6: {ip: 2001:db8::8, port: 6343}}}}}");
  EXPECT_EQ(state("default", "2001:db8::8", 6343, false), 2);
  sw.patch("ip6/status: {vrfVlan: {default: {vlanId: 121}}}");
  EXPECT_EQ(collectors(), Lines{"2001:db8::8:6343 from 2001:db8::1 vlan 121 in default"});
  EXPECT_EQ(state("default", "2001:db8::8", 6343, false), 0);

  // Without the IPv6 source, the IPv6 collector still stands in the way of an IPv4 agent address, and waits for a
  // source, as a start of that state says.
  sw.patch("sflow/status: {sflowVrfStatus: {default: {srcIp6Addr: null}}}");
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(agent(), "");
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 4);
  EXPECT_EQ(state("default", "2001:db8::8", 6343, false), 2);

  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIp6AndPort: {c6: null}}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
  EXPECT_EQ(agent(), "10.1.1.1");
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);
  EXPECT_EQ(state("default", "2001:db8::8", 6343, false), -1);
}

TEST_F(SflowAccelCollectorSmTest, SaysWhyAVrfsCollectorsWait) {
  // Each of the three wants of a VRF leaves its collector at 2 until it is met.
  for (const char* missing : {"sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: false}}}",
                              "ip/status: {vrfVlan: {default: null}}"}) {
    SCOPED_TRACE(missing);
    sw.patch(vrfDefault);
    sw.patch(missing);
    start();
    EXPECT_EQ(collectors(), Lines{});
    sw.patch(vrfDefault);
    EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
    EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);
  }

  // A second VRF supplies the agent address; the first has no source address and its collector waits.
  sw.patch(R"(
    ip/status: {vrfVlan: {red: {vlanId: 130}}}
    sflow/status:
      sflowVrfStatus:
        default: {srcIpAddr: null}
        red: {sendingSflowDatagrams: true, srcIpAddr: 10.2.2.2})");
  EXPECT_EQ(agent(), "10.2.2.2");
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 2);
}

TEST_F(SflowAccelCollectorSmTest, AVrfThatStaysButStopsSaysWhyItsCollectorsWaitAsAStartDoes) {
  // Its collectors are taken back, and wait as a start finds them: for a VRF ready to send (2) while another gives the
  // agent address, for an agent address of their family (4) when none does.
  struct Case {
    const char* what;
    const char* patch;
    bool red;
    int reason;
  };
  const std::vector<Case> cases = {
      {"default stops sending", "sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: false}}}", false, 4},
      {"default stops sending beside red", "sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: false}}}",
       true, 2},
      {"default loses its source", "sflow/status: {sflowVrfStatus: {default: {srcIpAddr: null}}}", false, 4},
      {"default loses its source beside red", "sflow/status: {sflowVrfStatus: {default: {srcIpAddr: null}}}", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw.patch(vrfDefault);
    if (c.red) {
      sw.patch(vrfRed);
    }
    start();
    EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);

    sw.patch(c.patch);
    EXPECT_EQ(collectors(), c.red ? Lines{"10.0.0.9:7000 from 10.2.2.2 vlan 130 in red"} : Lines{});
    EXPECT_EQ(state("default", "10.0.0.8", 6343), c.reason);
    restart();
    EXPECT_EQ(state("default", "10.0.0.8", 6343), c.reason);
    sm.reset();
    sw.patch("sflow/status: {sflowVrfStatus: {red: null}}");
  }
}

TEST_F(SflowAccelCollectorSmTest, FollowsTheVlanAndTheCollectorsAddresses) {
  sw.patch(vrfDefault);
  start();
  sw.patch("ip/status: {vrfVlan: {default: {vlanId: 140, ethAddr: 00:1c:73:00:00:01}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 140 in default"});
  EXPECT_EQ(info->collectorInfo.begin()->first.ethAddr.stringValue(), "00:1c:73:00:00:01");

  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1: {port: 6400}}}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6400 from 10.1.1.1 vlan 140 in default"});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), -1);
  EXPECT_EQ(state("default", "10.0.0.8", 6400), 0);

  sw.patch("sflow/status: {sflowVrfStatus: {default: {srcIpAddr: 10.1.1.9}}}");
  EXPECT_EQ(agent(), "10.1.1.9");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6400 from 10.1.1.9 vlan 140 in default"});

  sw.patch("ip/status: {vrfVlan: {default: null}}");
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(state("default", "10.0.0.8", 6400), 2);

  // A collector refused a UDP session keeps saying so when it is handed over again.
  sw.patch(R"(hardware/sflowAccel/status/duve: {collectorStatus: {default: {ip4Collectors: {"10.0.0.8,6400": 3}}}})");
  sw.patch("ip/status: {vrfVlan: {default: {vlanId: 120}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6400 from 10.1.1.9 vlan 120 in default"});
  EXPECT_EQ(state("default", "10.0.0.8", 6400), 3);

  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1: null}}}}");
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(state("default", "10.0.0.8", 6400), -1);
}

TEST_F(SflowAccelCollectorSmTest, ChoosesOneAgentAddressAmongTheVrfs) {
  sw.patch(vrfDefault);
  sw.patch(vrfRed);
  start();
  // The last IPv4-capable VRF; the collectors of both are served.
  EXPECT_EQ(agent(), "10.2.2.2");
  EXPECT_EQ(collectorVrf(), "red");
  EXPECT_EQ(collectors(),
            (Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default", "10.0.0.9:7000 from 10.2.2.2 vlan 130 in red"}));

  // An agent address configured on its own takes the place of the source address.
  sw.patch("sflow/status: {sflowVrfStatus: {red: {agentIpAddr: 192.0.2.7}}}");
  EXPECT_EQ(agent(), "192.0.2.7");

  // IPv6 collectors in a VRF without an IPv6 source leave no agent address at all.
  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIp6AndPort: {c6: {ip: 2001:db8::8, port: 6343}}}}}");
  EXPECT_EQ(agent(), "");
  EXPECT_EQ(collectorVrf(), "");
  EXPECT_FALSE(sm->sflowAccelEnabled());
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 4);
  EXPECT_EQ(state("red", "10.0.0.9", 7000), 4);

  // When they go, an IPv4 agent address is chosen again.
  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIp6AndPort: {c6: null}}}}");
  EXPECT_EQ(agent(), "192.0.2.7");
  EXPECT_EQ(collectors().size(), 2U);
}

TEST_F(SflowAccelCollectorSmTest, AVrfThatBlockedTheAgentAddressGivesItBackWhenItGoesOrStopsSending) {
  for (const char* blockerGoes : {"sflow/status: {sflowVrfStatus: {blue: {sendingSflowDatagrams: false}}}",
                                  "sflow/status: {sflowVrfStatus: {blue: null}}"}) {
    SCOPED_TRACE(blockerGoes);
    sw.patch(vrfDefault);
    sw.patch(R"(
      sflow/status:
        sflowVrfStatus:
          blue: {sendingSflowDatagrams: true, collectorIp6AndPort: {c6: {ip: 2001:db8::8, port: 6343}}})");
    start();
    EXPECT_EQ(agent(), "");
    EXPECT_EQ(state("default", "10.0.0.8", 6343), 4);

    sw.patch(blockerGoes);
    EXPECT_EQ(agent(), "10.1.1.1");
    EXPECT_EQ(collectorVrf(), "default");
    EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
    EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);
    sm.reset();
  }
}

TEST_F(SflowAccelCollectorSmTest, TwoHostNamesOfOneCollectorKeepItUntilBothGo) {
  sw.patch(vrfDefault);
  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1bis: {ip: 10.0.0.8, port: 6343}}}}}");
  start();
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});

  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1: null}}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), 0);

  sw.patch("sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1bis: {port: 6344}}}}}");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6344 from 10.1.1.1 vlan 120 in default"});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), -1);
}

TEST_F(SflowAccelCollectorSmTest, TwoVrfsOfOneCollectorKeepItWhileEitherHandsItOver) {
  // Default and red hand over one collector: one address, port, source address and VLAN.
  struct Case {
    const char* what;
    const char* patch;
    Lines collectors;
    Lines afterRed;
  };
  const std::vector<Case> cases = {
      {"default's VLAN changes",
       "ip/status: {vrfVlan: {default: {vlanId: 130}}}",
       {"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red", "10.0.0.8:6343 from 10.1.1.1 vlan 130 in default"},
       {"10.0.0.8:6343 from 10.1.1.1 vlan 130 in default"}},
      {"default's VLAN goes",
       "ip/status: {vrfVlan: {default: null}}",
       {"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red"},
       {}},
      {"default's collector goes",
       "sflow/status: {sflowVrfStatus: {default: {collectorIpAndPort: {c1: null}}}}",
       {"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red"},
       {}},
      {"default stops sending",
       "sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: false}}}",
       {"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red"},
       {}},
      {"default goes",
       "sflow/status: {sflowVrfStatus: {default: null}}",
       {"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw.patch(vrfDefault);
    sw.patch(R"(
      ip/status: {vrfVlan: {default: {vlanId: 120}, red: {vlanId: 120}}}
      sflow/status:
        sflowVrfStatus:
          red: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, collectorIpAndPort: {c2: {ip: 10.0.0.8, port: 6343}}})");
    start();
    EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in red"});

    sw.patch(c.patch);
    EXPECT_EQ(collectors(), c.collectors);
    EXPECT_EQ(state("red", "10.0.0.8", 6343), 0);

    // Once red lets go as well, nothing holds the collector.
    sw.patch("sflow/status: {sflowVrfStatus: {red: {collectorIpAndPort: {c2: null}}}}");
    EXPECT_EQ(collectors(), c.afterRed);
    sm.reset();
  }
}

TEST_F(SflowAccelCollectorSmTest, AVrfThatGoesTakesItsCollectorsAndTheAgentAddress) {
  sw.patch(vrfDefault);
  sw.patch(vrfRed);
  start();
  sw.patch("sflow/status: {sflowVrfStatus: {red: null}}");
  EXPECT_EQ(agent(), "10.1.1.1");
  EXPECT_EQ(collectorVrf(), "default");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});
  EXPECT_EQ(state("red", "10.0.0.9", 7000), -1);

  // The machine's end takes every collector out, and their states.
  sm.reset();
  EXPECT_EQ(collectors(), Lines{});
  EXPECT_EQ(state("default", "10.0.0.8", 6343), -1);
}

TEST_F(SflowAccelCollectorSmTest, ARestartTakesUpTheRecordedAgentVrf) {
  sw.patch(vrfDefault);
  sw.patch(R"(
    ip/status: {vrfVlan: {red: {vlanId: 130}}}
    sflow/status: {sflowVrfStatus: {red: {sendingSflowDatagrams: true, srcIpAddr: 10.2.2.2}}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: default})");
  start();
  // A selection would have chosen red, the last.
  EXPECT_EQ(agent(), "10.1.1.1");
  EXPECT_EQ(collectorVrf(), "default");
  EXPECT_EQ(collectors(), Lines{"10.0.0.8:6343 from 10.1.1.1 vlan 120 in default"});

  sw.patch("sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: false}}}");
  EXPECT_EQ(collectorVrf(), "red");
  restart();
  EXPECT_EQ(agent(), "10.2.2.2");
  sw.patch("sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true}}}");
  EXPECT_EQ(collectorVrf(), "red");

  // The recorded VRF went while the agent was down: a new choice.
  sm->hasNotificationActiveIs(false);
  sw.patch("sflow/status: {sflowVrfStatus: {red: null}}");
  restart();
  EXPECT_EQ(agent(), "10.1.1.1");
  EXPECT_EQ(collectorVrf(), "default");
}

TEST(VrfVlanSelectorSmTest, CopiesTheVlansOfEachFamilyFromItsStartOn) {
  TestSwitch sw{"[]"};
  sw.patch("ip/status: {vrfVlan: {default: {vlanId: 120}}}");
  sw.patch("ip6/status: {vrfVlan: {red: {vlanId: 121}}}");
  const auto status = sw.entity<Sflow::VrfVlanSelectorStatus>("sim/vrfVlanStatus");
  sw.patch("sim/vrfVlanStatus: {vrfToVlan: {stale: {vlanId: 7}}}");
  const auto selector = std::make_shared<Sflow::VrfVlanSelectorSm>(
      sw.entity<Ip::Status>("ip/status"), sw.entity<Ip6::Status>("ip6/status"), nullptr, nullptr, status);
  sw.expect("sim/vrfVlanStatus: {vrfToVlan: {default: {vlanId: 120}, stale: null}, v6VrfToVlan: {red: {vlanId: 121}}}");

  sw.patch("ip/status: {vrfVlan: {default: {ethAddr: 00:1c:73:00:00:01}, red: {vlanId: 9}}}");
  sw.patch("ip6/status: {vrfVlan: {red: null}}");
  sw.expect(R"(
    sim/vrfVlanStatus:
      vrfToVlan: {default: {vlanId: 120, ethAddr: 00:1c:73:00:00:01}, red: {vlanId: 9}}
      v6VrfToVlan: {red: null})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
