#include "DuveMivo/agent/AgentCommands.h"
#include "platform/entities/DuveStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

TEST(AgentCommands, AreClosedUnansweredBeforeOperationsStart) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]");
  sw.start("sim/switch: {role: 3}");
  const TraceCapture traces("DuveMivo/0");

  EXPECT_EQ(sw.command("tapagg", "anything"), "");
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap0"), "");
  EXPECT_EQ(sw.process()->openCommandCount(), 0U);
  EXPECT_EQ(traces.count("TapAggShowCommandCB::handleCommand"), 1U);
  EXPECT_EQ(traces.count("DuveMivo::MirroringResourceMgrSm Unavailable for command sflow Fap0"), 1U);
}

TEST(AgentCommands, AReadBackIsAKeywordOneCharacterAndAKnownFap) {
  using View = DuveMivoCommandCB::View;
  const auto status = std::make_shared<Status>();
  status->fapIdIs("Fap7", FapId(7));
  const DuveMivoCommandCB callback("", "DuveMivo::", status, nullptr);

  const std::pair<std::string, std::optional<View>> cases[] = {
      {"mirroring egress table Fap7", View::mirroringEgressTable},
      {"mirroring Fap7", View::mirroring},
      {"sflow:Fap7", View::sflow},
      {"sflow", {}},
      {"mirroring egress table", {}},
      {"sflow Fap8", {}},
      {"show sflow Fap7", {}},
      {"", {}},
  };
  for (const auto& [command, view] : cases) {
    SCOPED_TRACE(command);
    const Agent::CommandChannel channel;
    const auto readBack = callback.accept(channel.socket(), command);
    ASSERT_EQ(readBack.has_value(), view.has_value());
    EXPECT_EQ(channel.closedByAgent(), !view);
    EXPECT_EQ(channel.answer(), view ? "" : "Unknown command '" + command + "'\n");
    if (readBack) {
      EXPECT_EQ(readBack->view, view);
      EXPECT_EQ(readBack->fapId, FapId(7));
    }
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
