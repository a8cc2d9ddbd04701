#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"
#include "platform/entities/Interface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/BitStream.h"
#include "platform/statedb/EntityManager.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

TEST(BitStreamTest, WritesOnlyTheFieldsBits) {
  struct Case {
    U32 start;
    U32 length;
    U64 value;
    std::array<U8, 3> before;
    std::array<U8, 3> after;
  };
  for (const Case& c : {
           Case{3, 10, 0x3FF, {0x00, 0x00, 0x00}, {0xF8, 0x1F, 0x00}},
           Case{3, 10, 0x000, {0xFF, 0xFF, 0xFF}, {0x07, 0xE0, 0xFF}},
           Case{8, 8, 0x1A5, {0x00, 0x00, 0x00}, {0x00, 0xA5, 0x00}},  // Bits beyond the length are left out.
           Case{156, 4, 0b1010, {}, {}},
       }) {
    std::array<U8, 24> buffer{};
    std::copy(c.before.begin(), c.before.end(), buffer.begin());
    Ruk::bitStreamSet(buffer.data(), c.start, c.length, c.value);
    if (c.start < 24) {
      EXPECT_EQ((std::array<U8, 3>{buffer[0], buffer[1], buffer[2]}), c.after) << c.start << "+" << c.length;
    } else {
      EXPECT_EQ(buffer[19], 0xA0);  // The prefix 0b1010 at the top of a 160-bit key: bits 157 and 159.
    }
  }
}

// Each TCAM's answer grants the banks of its own chip and core, and rewrites the entries of the tap ports there alone:
// a start writes a tap port's entry as often on a switch of three FAPs, whose six TCAMs are answered one by one, as on
// a switch of one.
TEST(TapPortEntryTest, TheAnswersForOtherChipsWriteNoEntryOfAPort) {
  const auto entryWrites = [](const std::string& faps, const std::string& ports) {
    TestSwitch sw{faps};
    const TraceCapture traces("TapAggResourceMgr/8");
    sw.start("{tapagg/cliconfig: {mode: 1}, tapagg/hwconfig: " + ports + "}");
    sw.wait(3);
    return std::pair{traces.count("updateHwTcamEntry intf: Ethernet3"),
                     traces.count("updateHwTcamActionEntry intf: Ethernet3")};
  };
  const auto alone = entryWrites("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]",
                                 "{tapPort: {Ethernet3: {tapGroup: [a]}}, toolPort: {Ethernet4: {toolGroup: [a]}}}");
  // Each FAP has a group of its own, so that the destination of the first changes as it does alone.
  const auto amongOthers = entryWrites(
      "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}, {name: Fap1, chip: BCM88690_B0, ports: Ethernet5-8},"
      " {name: Fap2, chip: BCM88690_B0, ports: Ethernet9-12}]",
      "{tapPort: {Ethernet3: {tapGroup: [a]}, Ethernet6: {tapGroup: [b]}, Ethernet12: {tapGroup: [c]}},"
      " toolPort: {Ethernet4: {toolGroup: [a]}, Ethernet7: {toolGroup: [b]}, Ethernet11: {toolGroup: [c]}}}");
  // Its TCAM's answer, the destination that its group is given, and the port map that comes last.
  EXPECT_EQ(alone, (std::pair<std::size_t, std::size_t>(3, 3)));
  EXPECT_EQ(amongOthers, alone);
}

/// The termination profile of a tool port with `timestampMode` set on its interface.
class TimestampOverrideTest : public testing::Test {
 protected:
  TimestampOverrideTest() {
    sw.start(R"(
      tapagg/cliconfig: {mode: 1}
      tapagg/hwconfig:
        tapPort: {Ethernet1: {tapGroup: [analysers]}}
        toolPort: {Ethernet2: {toolGroup: [analysers]}})");
    sw.wait(3);
  }

  void timestampModeIs(Interface::TimestampMode mode) {
    const auto& agent = dynamic_cast<DuveMivoAgent&>(*sw.process()->agent());
    const auto dir = agent.entityManager()->getEntity<Interface::EthIntfConfigDir>("interface/config/eth/intf");
    const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
    dir->intfConfigIs(Vorin::IntfId::parse("Ethernet2").value())->timestampModeIs(mode);
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
};

TEST_F(TimestampOverrideTest, TheTimestampProfileDisplacesTheToolPortsFeature) {
  struct Case {
    const char* toolPort;
    int profile;
    const char* feature;
  };
  for (const Case& c : {
           Case{"{mplsPop: true, vnStrip: true}", 1, "MPLS Pop"},
           Case{"{mplsPop: false, vnStrip: true, brStrip: true}", 2, "VN/BR Tag Strip"},
           Case{"{vnStrip: true, brStrip: false}", 3, "VN Tag Strip"},
           Case{"{vnStrip: false, brStrip: true}", 4, "BR Tag Strip"},
           Case{"{brStrip: false}", 0, nullptr},
       }) {
    SCOPED_TRACE(c.toolPort);
    timestampModeIs(Interface::timestampModeDisabled);
    sw.patch(
        Qel::format("{{sim/syslog: {{message: []}}, tapagg/hwconfig: {{toolPort: {{Ethernet2: {}}}}}}}", c.toolPort));
    sw.expect(Qel::format("{{sim/chip/Fap0/EtppaPerPortTable: {{'1,0,2': {}}}, sim/syslog: {{message: []}}}}",
                          c.profile == 0 ? "null" : Qel::format("{{termContextPortProfile: {}}}", c.profile)));

    timestampModeIs(Interface::timestampModeHeader);
    const std::string message =
        c.feature ? Qel::format(
                        "[{{name: TAPAGG_TIMESTAMP_FEATURE_OVERRIDE, severity: 4, text: '\"{}\" feature "
                        "disabled on Ethernet2 due to shared resources with timestamping.'}}]",
                        c.feature)
                  : "[]";
    sw.expect("{sim/chip/Fap0/EtppaPerPortTable: {'1,0,2': {termContextPortProfile: 5}}, sim/syslog: {message: " +
              message + "}}");
  }
}

// The manager answers the entries that its reactors watch.
TEST_F(TimestampOverrideTest, TheManagerWatchesEachPortsEntries) {
  timestampModeIs(Interface::timestampModeHeader);
  const auto& agent = dynamic_cast<DuveMivoAgent&>(*sw.process()->agent());
  const auto manager = agent.agentSm()->tapAggResourceMgrSm();
  const auto dir = agent.entityManager()->getEntity<Interface::EthIntfConfigDir>("interface/config/eth/intf");
  const auto status = agent.entityManager()->getEntity<MivoStatus>("hardware/duve/mivo");
  const Vorin::IntfId ethernet1 = Vorin::IntfId::parse("Ethernet1").value();
  const Vorin::IntfId ethernet2 = Vorin::IntfId::parse("Ethernet2").value();
  ASSERT_TRUE(manager->tapPort(ethernet1));
  EXPECT_EQ(manager->tapPort(ethernet1), status->tapPort(ethernet1));
  EXPECT_EQ(manager->toolPort(ethernet2), status->toolPort(ethernet2));
  EXPECT_EQ(manager->ethIntfConfig(ethernet2), dir->intfConfig(ethernet2));
  EXPECT_FALSE(manager->tapPort(ethernet2));
  EXPECT_FALSE(manager->toolPort(ethernet1));

  sw.patch("{tapagg/hwconfig: {tapPort: {Ethernet1: null}}}");
  EXPECT_FALSE(manager->tapPort(ethernet1));
}

// Only a tool port has the fields; an interface that is none has them withdrawn.
TEST_F(TimestampOverrideTest, AnInterfaceThatIsNoToolPortKeepsNoEntry) {
  sw.patch("{tapagg/hwconfig: {toolPort: {Ethernet2: null}}}");
  timestampModeIs(Interface::timestampModeHeader);
  sw.expect("{sim/chip/Fap0/EtppaPerPortTable: {'1,0,2': null}, sim/syslog: {message: []}}");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo

namespace Hardware::Duve::Mivo {
namespace {

using Item = FwdCodePortProfile::Item;

/// The ports that the mirror destinations list, on a Jericho2 (Fap0) and a Jericho3 (Fap1).
class EgressPortProfileTest : public testing::Test {
 protected:
  EgressPortProfileTest() { sw.start(); }

  void list(const char* intf, std::optional<Item> item) {
    auto& agent = *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm();
    const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
    const Vorin::IntfId id = Vorin::IntfId::parse(intf).value();
    if (item) {
      agent.fwdCodePortProfileList()->intfIs(id, *item);
    } else {
      agent.fwdCodePortProfileList()->intfDel(id);
    }
  }

  TestSwitch sw{
      "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}, {name: Fap1, chip: BCM88860_A0, ports: "
      "Ethernet9-16}]"};
};

// The list publishes only what changes it, and tells whether a removal found the interface.
TEST(FwdCodePortProfileListTest, PublishesOnlyRealChanges) {
  const auto list = fwdCodePortProfileListFactory();
  std::vector<Vorin::IntfId> published;
  const auto subscription = list->intf.onChange([&](Vorin::IntfId intf) { published.push_back(intf); });
  const Vorin::IntfId ethernet3 = Vorin::IntfId::parse("Ethernet3").value();

  list->intfIs(ethernet3, Item::raw_);
  list->intfIs(ethernet3, Item::raw_);
  EXPECT_EQ(published, std::vector{ethernet3});
  EXPECT_TRUE(list->intfDel(ethernet3));
  EXPECT_FALSE(list->intfDel(ethernet3));
  EXPECT_EQ(published, (std::vector{ethernet3, ethernet3}));
  EXPECT_FALSE(list->intfHas(ethernet3));
}

TEST_F(EgressPortProfileTest, AListedPortHasItsProfilesUntilItIsNoLongerListed) {
  list("Ethernet3", Item::raw_);
  list("Ethernet11", Item::raw_);
  sw.expect(R"({
    sim/chip/Fap0/EtppaPerPortTable: {'0,0,3': {fwdCodePortProfile: 3, prpContextPortProfile: 1}},
    sim/chip/Fap1/Gen5EtppaOutPerPortTable: {'2,0,3': {forwardCodeSelectionPortType: 3}},
    sim/chip/Fap1/EtppaPrpPortAttributes: {'2,0,3': {prpContextPortProfile: 1}}})");

  // Only normal and raw are profiles of a port; a refusal writes nothing.
  const TraceCapture traces("EgressPortProfileSm/1");
  list("Ethernet4", Item::tunnel_);
  list("Ethernet3", Item::recycle_);
  EXPECT_EQ(traces.count("`profile == FwdCodePortProfile::Item::normal_ || profile == FwdCodePortProfile::Item::raw_' "
                         "failed. Attempted to set port profile value to something other than normal or raw: 2"),
            1U);
  sw.expect(R"({
    hardware/duve/shared-table/EgressPerPortConfig/DuveMivoFwdPrp: {entry: {'0,4,0,1': null}},
    sim/chip/Fap0/EtppaPerPortTable: {'0,0,3': {fwdCodePortProfile: 3, prpContextPortProfile: 1}}})");

  list("Ethernet3", std::nullopt);
  list("Ethernet11", std::nullopt);
  sw.expect(R"({
    hardware/duve/shared-table/EgressPerPortConfig/DuveMivoFwdPrp: {entry: null},
    hardware/duve/shared-table/Gen5EtppaOutPerPortTable/DuveMivoFwdCode: {entry: null}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
