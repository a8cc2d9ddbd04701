#include "sim/Coprocessor.h"
#include "tests/support/Fixtures.h"

namespace {

// The entries that messages write are counted once each, however often they are written: a sample rate changed back
// and forth writes the same probabilities of the two software profiles on the FAP's two cores each time.
TEST(CoprocessorTest, CountsEachEntryWrittenOnce) {
  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-3}]"};
  sw.start("sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000}");
  auto& coprocessor = sw.peer<Sim::Coprocessor>();
  EXPECT_EQ(coprocessor.entriesWritten(), 0);
  coprocessor.countEntriesWritten();
  const U64 before = coprocessor.messagesRun();
  for (const char* rate : {"500", "1000", "500"}) {
    sw.patch(Qel::format("sflow/hwconfigdir/sflow: {{sampleRate: {}}}", rate));
  }
  EXPECT_EQ(coprocessor.messagesRun() - before, 12);
  EXPECT_EQ(coprocessor.entriesWritten(), 4);
}

}  // namespace
