#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Tshark.h"

// The real program with the real plug-in: scenarios of accelerated sFlow whose capture, read by tshark, shows what the
// Eventor engines are programmed to send.

namespace {

class Capture : public testing::Test {
 protected:
  /// Plays the scenario, a path from the repository's root, and answers the capture's path.
  std::string capture(const std::string& scenario) const {
    const std::string out = directory_.path() + "/sflow.pcap";
    const std::string command =
        "cd " SOURCE_DIR " && " DUVE_HOST " run " + scenario + " --pcap " + out + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
  }

 private:
  TemporaryDirectory directory_;
};

TEST_F(Capture, TheAcceleratedSflowExampleSendsTwoDatagrams) {
  const auto output = tshark(capture("examples/accelerated-sflow.yaml"), "");
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  // The IPv4 agent's builders: flow samples, then expanded ones.
  EXPECT_EQ(*output,
            "    1   0.000000     16.0.0.1 → 161.0.0.17   sFlow 1418 V5, agent 10.1.1.1, sub-agent ID 1, seq 1, 7 "
            "samples\n"
            "    2   0.000000     16.0.0.1 → 161.0.0.17   sFlow 1502 V5, agent 10.1.1.1, sub-agent ID 1, seq 1, 7 "
            "samples\n");
}

TEST_F(Capture, TheDatagramsOfBothAgentFamiliesAreGoodSflow) {
  const auto output = tshark(capture("tests/scenarios/sflow-accel/datagrams.yaml"), sflowDatagramFields);
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output, sflowDatagramsOfBothFamilies);
}

}  // namespace
