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
    const std::string out = path("sflow.pcap");
    const std::string command =
        "cd " SOURCE_DIR " && " DUVE_HOST " run " + scenario + " --pcap " + out + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
  }
  std::string path(const std::string& name) const { return directory_.path() + "/" + name; }

 private:
  TemporaryDirectory directory_;
};

TEST_F(Capture, TheAcceleratedSflowExampleSendsTwoDatagrams) {
  const auto output = tshark(capture("examples/accelerated-sflow.yaml"),
                             "-T fields -E header=y -e frame.number -e ip.src -e ip.dst -e frame.len"
                             " -e sflow_245.version -e sflow_245.agent -e sflow_245.numsamples");
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  // The IPv4 agent's builders: flow samples, then expanded ones. The README shows the same.
  EXPECT_EQ(*output,
            "frame.number\tip.src\tip.dst\tframe.len\tsflow_245.version\tsflow_245.agent\tsflow_245.numsamples\n"
            "1\t16.0.0.1\t161.0.0.17\t1418\t5\t10.1.1.1\t7\n"
            "2\t16.0.0.1\t161.0.0.17\t1502\t5\t10.1.1.1\t7\n");
}

TEST_F(Capture, TheDatagramsOfBothAgentFamiliesAreGoodSflow) {
  const auto output = tshark(capture("tests/scenarios/sflow-accel/datagrams.yaml"), sflowDatagramFields);
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output, sflowDatagramsOfBothFamilies);
}

TEST_F(Capture, AFifoWhoseReaderGoesAwayIsAPlaceThatFailsLater) {
  // The reader takes the global header, which goes before the first step, and closes the FIFO; the frames, written
  // once the steps have run, then find no reader. The status of `wait` is the program's, or 128 and its signal.
  const std::string fifo = path("sflow.pcap");
  const std::string command =
      "mkfifo " + fifo + " && cd " SOURCE_DIR " && { " DUVE_HOST " run examples/accelerated-sflow.yaml --pcap " + fifo +
      " >/dev/null 2>" + path("errors") + " & head -c 24 " + fifo + " >" + path("header") + "; wait $!; }";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::ifstream errors(path("errors"));
  EXPECT_EQ((std::ostringstream() << errors.rdbuf()).str(), fifo + ": cannot write this file\n");
  EXPECT_EQ(std::filesystem::file_size(path("header")), 24U);
}

}  // namespace
