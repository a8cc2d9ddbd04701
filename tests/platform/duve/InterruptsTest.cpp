/*
 * Drives a DuveHandlerSm by writing interrupt and parity records into a status entity and watching
 * what comes out on the agent's side. Interrupt reports pass through as times in
 * interruptLastReportedTime, whose change notices are collected; parity reports become download
 * calls on the handler registered for the block. The fixture registers one interrupt and two
 * blocks before it makes the state machine, and leaves an old report standing to show that it is
 * not replayed.
 */
#include "platform/duve/Interrupts.h"
#include "tests/support/Fixtures.h"

namespace Duve::Interrupts {
namespace {

using Hardware::Block;

/// Counts its calls by FAP name.
class CountingHandler : public ParityHandler {
 public:
  void download(const Pelto::String& fapName) override { calls.push_back(fapName); }

  std::vector<Pelto::String> calls;
};

class InterruptsTest : public testing::Test {
 protected:
  InterruptsTest() {
    data->interruptIs(81279, true);
    // Both blocks share one handler, so its list shows the order of calls across them.
    data->parityHandlerIs(Block::itpp0, itpp);
    data->parityHandlerIs(Block::itpp1, itpp);
    // Standing before the handler is made.
    status->interruptIs({"Fap0", 81279}, 900.0);
    handler = std::make_shared<DuveHandlerSm>(status, data, 300.0);
    // Subscribed after the handler is made, so a report replayed during construction would not be
    // heard here. The first test therefore checks the size of the map as well.
    subscription =
        data->interruptLastReportedTime.onChange([this](const DuveInterruptData& key) { delivered.push_back(key); });
  }

  const Pelto::Ptr<DuveInterruptStatus> status = std::make_shared<DuveInterruptStatus>();
  const Pelto::Ptr<AgentInterruptData> data = std::make_shared<AgentInterruptData>();
  const Pelto::Ptr<CountingHandler> itpp = std::make_shared<CountingHandler>();
  Pelto::Ptr<DuveHandlerSm> handler;
  std::vector<DuveInterruptData> delivered;
  // Declared after the vector its callback writes to, so it is destroyed first.
  Pelto::Subscription subscription;
};

TEST_F(InterruptsTest, DeliversEachNewReportOfARegisteredInterrupt) {
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(data->interruptLastReportedTime.size(), 0U);

  status->interruptIs({"Fap1", 81279}, 1000.0);
  // This number was not registered, so it is neither delivered nor stored.
  status->interruptIs({"Fap1", 81280}, 1000.0);
  status->interruptIs({"Fap1", 81279}, 1001.0);
  // Reported again at the time that is stored: the record goes and comes, and the report is delivered again.
  status->interruptDel({"Fap1", 81279});
  status->interruptIs({"Fap1", 81279}, 1001.0);
  status->interruptIs({"Fap9", 81279}, 1002.0);

  const std::vector<DuveInterruptData> expected = {{"Fap1", 81279}, {"Fap1", 81279}, {"Fap1", 81279}, {"Fap9", 81279}};
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(data->interruptLastReportedTime({"Fap1", 81279}), 1001.0);
  EXPECT_EQ(data->interruptLastReportedTime({"Fap9", 81279}), 1002.0);
  EXPECT_FALSE(data->interruptLastReportedTime.has({"Fap1", 81280}));
  EXPECT_EQ(handler->quietPeriod(), 300.0);
}

TEST_F(InterruptsTest, CallsTheParityHandlerOfTheBlock) {
  // Expected calls are the two on Fap0 and the one on Fap9. The tcam block has no handler and is
  // passed over, and a deleted record calls nothing.
  status->parityIs({"Fap0", Block::itpp0}, 1000.0);
  status->parityIs({"Fap9", Block::itpp1}, 1000.0);
  status->parityIs({"Fap0", Block::tcam}, 1000.0);
  status->parityIs({"Fap0", Block::itpp0}, 1005.0);
  status->parityDel({"Fap0", Block::itpp0});
  EXPECT_EQ(itpp->calls, (std::vector<Pelto::String>{"Fap0", "Fap9", "Fap0"}));

  // Turning notification off silences both paths: the count stays at the 3 calls from above.
  handler->hasNotificationActiveIs(false);
  status->parityIs({"Fap1", Block::itpp0}, 1010.0);
  status->interruptIs({"Fap1", 81279}, 1010.0);
  EXPECT_EQ(itpp->calls.size(), 3U);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(InterruptsTest, ParityCoverageNamesTheBlocksWithoutHandler) {
  EXPECT_EQ(data->verifyParityCoverage({Block::itpp0, Block::tcam, Block::epni, Block::itpp1}),
            (std::set<Block>{Block::epni, Block::tcam}));
  EXPECT_TRUE(data->verifyParityCoverage({Block::itpp1}).empty());
}

}  // namespace
}  // namespace Duve::Interrupts
