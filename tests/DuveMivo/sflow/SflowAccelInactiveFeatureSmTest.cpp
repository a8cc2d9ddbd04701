#include "DuveMivo/sflow/SflowAccelInactiveFeatureSm.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Log.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Texts = std::vector<std::string>;

class SflowAccelInactiveFeatureSmTest : public testing::Test {
 protected:
  void start() {
    sm = std::make_shared<SflowAccelInactiveFeatureSm>(
        sw.entity<Sflow::Config>("sflow/config"), status,
        sw.entity<SflowAccel::Capabilities>("hardware/sflowAccel/capabilities"));
  }
  static std::string told(const char* description) {
    return Qel::format("Ignoring unsupported feature with hardware-accelerated sFlow: {}", description);
  }

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<SflowAccel::Status> status = sw.entity<SflowAccel::Status>("hardware/sflowAccel/status/duve");
  Texts logged;
  Pelto::Subscription messages =
      Qel::syslog().onEvent([this](const Qel::LogMessage& message) { logged.push_back(message.text); });
  Pelto::Ptr<SflowAccelInactiveFeatureSm> sm;
};

TEST_F(SflowAccelInactiveFeatureSmTest, ListsTheConfiguredFeaturesThatTheAcceleratorLacksAndTellsOfEachOnce) {
  sw.patch(R"(
    sflow/config: {extensionRouter: true, extensionMpls: true, interfaceCounters: true}
    hardware/sflowAccel/capabilities: {advancedCapabilities: {3: true, 13: false}})");
  start();
  sw.expect("hardware/sflowAccel/status/duve: {inactiveFeature: [1, 13]}");
  EXPECT_EQ(logged, (Texts{told("extended router data"), told("interface counter samples")}));

  // Another switch: the list is made again, and nothing is told twice.
  sw.patch("sflow/config: {extensionSwitch: true}");
  sw.expect("hardware/sflowAccel/status/duve: {inactiveFeature: [0, 1, 13]}");
  EXPECT_EQ(logged.size(), 3U);

  // A capability is taken at the next change; a feature unconfigured and configured again is told again.
  sw.patch("hardware/sflowAccel/capabilities: {advancedCapabilities: {13: true}}");
  sw.patch("sflow/config: {extensionRouter: false}");
  sw.expect("hardware/sflowAccel/status/duve: {inactiveFeature: [0]}");
  sw.patch("sflow/config: {extensionRouter: true}");
  EXPECT_EQ(logged.size(), 4U);
  EXPECT_EQ(logged.back(), told("extended router data"));

  // A new reporter tells of every feature again; the old one's list stays until it does.
  sm.reset();
  sw.expect("hardware/sflowAccel/status/duve: {inactiveFeature: [0, 1]}");
  start();
  EXPECT_EQ(logged.size(), 6U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
