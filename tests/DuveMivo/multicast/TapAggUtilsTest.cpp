/*
 * Checks what TapAggUtils derives from a switch's state: the attributes of a policy group from its
 * name, the place of a port, and whether the TCAM takes destinations of a single port. The fixture
 * ties one utils object to a switch of two FAPs; the tests patch the state and ask again, so an
 * answer has to follow the patch unless it was remembered.
 */
#include "tests/DuveMivo/multicast/McastModel.h"

namespace Hardware::Duve::Mivo {
namespace {

class TapAggUtilsTest : public testing::Test {
 protected:
  TapAggUtilsTest() { smcd->statusIs(sw.entity<MivoStatus>(mivoStatusPath)); }

  TestSwitch sw{R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-2},
                    {name: Fap1, chip: BCM88690_B0, ports: Ethernet3-4}])"};
  // Members are built in this order: smcd takes its Status from sw, and utils is built from both.
  const Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  TapAggUtils utils{utilsInputsOf(sw, smcd)};
};

TEST_F(TapAggUtilsTest, AnActionSetInheritsFromItsClassAllButTheHeaderRemoval) {
  sw.patch(R"(
    trafficPolicies/input/cli:
      pmapType:
        pmap:
          P:
            currCfg:
              classAction:
                C:
                  policyAction:
                    10: {_type: PolicyMap::SetIdentityTag, identityTag: {outer: 5}}
                    11: {_type: PolicyMap::StripHeaderBytes, stripHeaderInfo: {headerKind: 1, mode: 3}}
                    25: {_type: PolicyMap::SetHeaderRemove, headerRemove: {size: 14}}
                    33: {_type: PolicyMap::SetMacAddress, macAddress: {dst: "00:00:00:00:00:0a"}}
                    26:
                      _type: PolicyMap::ActionSet
                      namedActionSet:
                        plain: {}
                        own:
                          identityTagAction: {identityTag: {outer: 6}}
                          stripHeaderAction: {stripHeaderInfo: {headerKind: 2, mode: 1}}
                          macAddressAction: {macAddress: {dst: "00:00:00:00:00:0b", src: "00:00:00:00:00:0c"}})");
  // The identity tag, the tags to strip, the header removal and the MAC rewrite.
  const std::pair<const char*, const char*> cases[] = {
      {"grivrel%P%C", "5 3 14 00:00:00:00:00:0a>00:00:00:00:00:00"},
      {"grasetTP%P%C%plain", "5 3 0 00:00:00:00:00:0a>00:00:00:00:00:00"},
      {"grasetTP%P%C%own", "6 0 0 00:00:00:00:00:0b>00:00:00:00:00:0c"},
      {"grpmap%P%C", "0 0 0 00:00:00:00:00:00>00:00:00:00:00:00"},
      {"graset%P%C%own", "0 0 0 00:00:00:00:00:00>00:00:00:00:00:00"},
      {"grivrel%P", "0 0 0 00:00:00:00:00:00>00:00:00:00:00:00"},
  };
  // A name with prefix grivrel reads the actions of class C. One with grasetTP reads the named set
  // and falls back to the class for an action that the set lacks, except for the header size: 14
  // for the class, 0 for "plain". An action of the set replaces the class's whole: the strip
  // action of "own" gives 0, not the class's 3. The other prefixes, and a name without a class,
  // give zeros.
  for (const auto& [group, attributes] : cases) {
    const Vorin::EthAddrTuple mac = utils.getPmapGroupMacAddress(group);
    EXPECT_EQ(
        Qel::format("{} {} {} {}>{}", utils.getPmapGroupVlanId(group).outer, utils.getPmapGroupDot1qStripMode(group),
                    utils.getPmapGroupHeaderRemove(group).size, mac.dst.stringValue(), mac.src.stringValue()),
        attributes)
        << group;
  }
  EXPECT_EQ(utils.getPmapGroupConfig(TapAgg::PolicyFeatureType::trafficPolicy)->name(), "DuveIvrel");
}

TEST_F(TapAggUtilsTest, RemembersWhereAPortWasUntilTheToolPortsAreRefreshed) {
  const Vorin::IntfId port("Ethernet3");
  TraceCapture traces("TapAggUtils/3");
  // Made while Fap1 still exists; the answers after its removal rest on this lookup.
  EXPECT_EQ(utils.fapIdForIntf(port), FapId(1));
  sw.patch("{sim/switch: {fap: {Fap1: null}}, hardware/duve/mivo: {toolPort: {Ethernet3: {}}}}");
  EXPECT_EQ(utils.sppidForIntf(port), SystemPhyPortId(258));
  EXPECT_EQ(utils.fapIdForIntf(port), FapId(1));
  EXPECT_TRUE(traces.records.empty());

  utils.updateToolIntfCache();
  EXPECT_FALSE(utils.sppidForIntf(port).valid());
  // Nothing is remembered for Ethernet4, which was not asked for before. Its one lookup leaves two
  // records, since the system phy port is sought before the FAP.
  EXPECT_FALSE(utils.fapIdForIntf(Vorin::IntfId("Ethernet4")).valid());
  EXPECT_EQ(traces.records,
            (std::vector<std::string>{"Cannot find SystemPhyPortId for Ethernet3",
                                      "Cannot find SystemPhyPortId for Ethernet4", "Cannot find FapId for Ethernet4"}));
}

TEST_F(TapAggUtilsTest, SinglePortDestinationsNeedTapFapsWithTheOutlifAction) {
  sw.start("sim/tcamService: {outlifAction: true}");
  // The action alone is not enough while no mode is set. Each condition is switched separately,
  // and the answer follows at the next call.
  EXPECT_FALSE(utils.tcamSupportsSinglePortDest());
  sw.patch("tapagg/cliconfig: {mode: 1}");
  EXPECT_TRUE(utils.tcamSupportsSinglePortDest());
  sw.patch("sim/tcamService: {outlifAction: false}");
  EXPECT_FALSE(utils.tcamSupportsSinglePortDest());
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
