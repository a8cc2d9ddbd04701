#include "DuveMivo/agent/DuveMivoAgent.h"
#include "platform/entities/Interface.h"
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

// Only a tool port has the fields; an interface that is none has them withdrawn.
TEST_F(TimestampOverrideTest, AnInterfaceThatIsNoToolPortKeepsNoEntry) {
  sw.patch("{tapagg/hwconfig: {toolPort: {Ethernet2: null}}}");
  timestampModeIs(Interface::timestampModeHeader);
  sw.expect("{sim/chip/Fap0/EtppaPerPortTable: {'1,0,2': null}, sim/syslog: {message: []}}");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
