#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "DuveMivo/postcard/DuvePostcardPolicyTypes.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/VazaVivoInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/entities/Ipkgv.h"
#include "platform/entities/MivoStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using VazaVivo::dbIp4PostcardPolicy;

/// What one batch of TCAM bulk writes copies: "TCAM memory bank offset+count" of each command, in order, with v for
/// the writer's valid mark and L for its last-block mark.
std::string describe(const SchanAccel::SchanCmds& batch) {
  std::string text;
  for (const auto& cmd : batch.cmd()) {
    const auto& sent = dynamic_cast<const ZavaRurera::TcamBulkWriteCmd&>(*cmd).transfer();
    text += Qel::format("{}{} {} {}+{}{}{} ", sent.first.tcamId.value(),
                        sent.first.memory == TcamMemory::key ? "k" : "a", sent.first.bank, sent.first.offset,
                        sent.nofEntries, sent.valid ? "v" : "", sent.lastBlock ? "L" : "");
  }
  return text;
}

std::vector<std::string> takeBatches(SchanAccel::CmdRingConfig& ring) {
  std::vector<std::string> batches;
  while (!ring.cmdBatch().empty()) {
    batches.push_back(describe(*ring.cmdBatchDeq()));
  }
  return batches;
}

/// The agent on one Jericho2 FAP, postcard telemetry running, and a sampling TCP class.
class PostcardTest : public testing::Test {
 protected:
  PostcardTest() {
    sw.start(R"(
      postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir}
      postcardtelemetry/sampleData: {value: 0x1234, mask: 0x00FF}
      postcardtelemetry/samplePolicies/input/cli:
        pmapType:
          pmap:
            p1: {aclType: 0, currCfg: {classAction: {tcp: {policyAction: {40: {_type: PolicyMap::Sample}}}}}}
            q: {aclType: 1, currCfg: {classAction: {tcp: {policyAction: {40: {_type: PolicyMap::Sample}}}}}}
        cmapType: {cmap: {tcp: {ipProtocol: 6}}})");
  }

  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  DuvePostcardPolicyClientSm& client() { return *agent().postcardClientSm(); }
  /// Batches on this ring stay there.
  SchanAccel::CmdRingConfig& writeRing() { return *ring; }
  Pelto::Ptr<TcamWriter> offlineWriter() {
    return std::make_shared<TcamWriter>(agent().scsd(), agent().dbData(), agent().sharedHwShadow(), ring);
  }
  DbData& dbData() { return *agent().dbData(); }
  const RuviVO::Reply& reply(U32 id) { return *dbData().entryReply()->reply(id); }

  /// Entries of the IPv4 database on the TCAM of core 0, asked for beside the client's.
  U32 request(U32 nofEntries) {
    const U32 id = dbData().entryRequest()->createId();
    dbData().entryRequest()->requestIs(
        {.id = id, .dbType = dbIp4PostcardPolicy, .tcamId = tcam, .nofEntries = nofEntries});
    sw.loop().settle();
    return id;
  }
  void withdraw(U32 id) { dbData().entryRequest()->requestDel(id); }

  /// A policy of `numRules` TCP rules on the TCAM of core 0.
  Pelto::Ptr<DuvePostcardPolicyTcamData> policyData(U32 numRules) {
    auto data = std::make_shared<DuvePostcardPolicyTcamData>(DuvePostcardPolicyKey{"p1", tcam}, agent().scsd(),
                                                             agent().dbData(), dbIp4PostcardPolicy, offlineWriter(),
                                                             U8{1}, labels, nullptr, nullptr, nullptr);
    auto config = std::make_shared<DuvePostcardAclConfig>("p1");
    for (U32 index = 0; index < numRules; ++index) {
      auto rule = std::make_shared<DuvePostcardRuleConfig>("r" + std::to_string(index));
      rule->ruleFilterIs()->ipProtocol = 6;
      config->ruleByIndexIs(index, rule);
    }
    data->aclConfigIs(config);
    data->intfSetIs(Vorin::IntfId("Ethernet1"));
    return data;
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
  const SystemTcamId tcam = getSystemTcamId(FapId(0), LocalCoreId(0));
  const Pelto::Ptr<Ipkgv::IpkgvClientConfig> labels = std::make_shared<Ipkgv::IpkgvClientConfig>();
  const Pelto::Ptr<SchanAccel::CmdRingConfig> ring = std::make_shared<SchanAccel::CmdRingConfig>();
};

// The chip is written one granted block at a time, actions before keys, and only the blocks that hold rules.
TEST_F(PostcardTest, EachGrantedBlockIsOneActionBatchAndOneKeyBatch) {
  sw.loop().settle();
  const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
  // Offsets 1 to 3 are free between two entries that stay: five rules take them and offsets 5 and 6.
  const U32 first = request(1);
  const U32 hole = request(3);
  const U32 last = request(1);
  withdraw(hole);
  sw.loop().settle();
  EXPECT_EQ(reply(first).entries(), (RuviVO::Entries{{0, 0, 1}}));
  EXPECT_EQ(reply(last).entries(), (RuviVO::Entries{{0, 4, 1}}));
  const U32 split = request(5);
  ASSERT_EQ(reply(split).entries(), (RuviVO::Entries{{0, 1, 3}, {0, 5, 2}}));

  struct Case {
    U32 numRules;
    std::vector<std::string> batches;
    U32 programmed;
  };
  // A 320-bit entry has four action banks, written downwards; the valid mark rides on the last block's last command.
  const std::string firstActions = "0a 3 1+3L 0a 2 1+3L 0a 1 1+3L 0a 0 1+3L ";
  const std::string firstKeys = "0k 0 1+3 0k 1 1+3 ";
  const std::string secondActions = "0a 3 5+2L 0a 2 5+2L 0a 1 5+2L 0a 0 5+2vL ";
  const std::string secondKeys = "0k 0 5+2 0k 1 5+2 ";
  const Case cases[] = {
      {5, {firstActions, firstKeys, secondActions, secondKeys}, 5},
      // The rules end inside the first block: the next one is not sent.
      {2, {firstActions, firstKeys}, 2},
      // More rules than entries: those that fit.
      {6, {firstActions, firstKeys, secondActions, secondKeys}, 5},
  };
  for (const auto& [numRules, batches, programmed] : cases) {
    SCOPED_TRACE(numRules);
    const auto data = policyData(numRules);
    data->handleEntryAllocation(reply(split));
    data->programEntries(true);
    EXPECT_EQ(takeBatches(writeRing()), batches);
    EXPECT_EQ(data->entryStatus(), hwProgrammed);
    EXPECT_EQ(data->numRulesProgrammed(), programmed);
    EXPECT_EQ(labels->ipkgvConfig(Vorin::IntfId("Ethernet1")), 1);

    // A second programming writes nothing; cleaning up writes the same blocks, the action banks upwards.
    data->programEntries(true);
    EXPECT_TRUE(writeRing().cmdBatch().empty());
    data->programEntries(false);
    const std::vector<std::string> cleared = takeBatches(writeRing());
    ASSERT_EQ(cleared.size(), batches.size());
    EXPECT_EQ(cleared.front(), "0a 0 1+3 0a 1 1+3 0a 2 1+3 0a 3 1+3 ");
    EXPECT_EQ(data->entryStatus(), allocSuccess);
    EXPECT_EQ(data->numRulesProgrammed(), 0U);
    labels->ipkgvConfigDelAll();
  }
}

// Keys before actions on each TCAM, TCAMs upwards, the IPv4 database before the IPv6 one; only what the shadow holds.
TEST_F(PostcardTest, AParityErrorRewritesThePostcardBanksOfItsFap) {
  const auto iface = RuviVO::VazaVivoInterface::tcamIface();
  iface->cmdRingConfigIs(ring);
  EXPECT_TRUE(client().downloadShadow(FapId(0)));
  EXPECT_TRUE(writeRing().cmdBatch().empty());
  sw.patch("{postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet1: p1, Ethernet2: p1, Ethernet3: q}}}");
  sw.wait(1);
  sw.expect("{hardware/duve/mivo: {postcardIntf: [Ethernet1, Ethernet2, Ethernet3]}}");

  const TraceCapture traces("DuvePostcardPolicyClientSm/0");
  client().handleTcamParity(FapId(0));
  const std::vector<std::string> rewritten = {
      "0k 0 0+2048 0k 1 0+2048 ", "0a 0 0+2048 0a 1 0+2048 0a 2 0+2048 0a 3 0+2048 ",
      "1k 0 0+2048 1k 1 0+2048 ", "1a 0 0+2048 1a 1 0+2048 1a 2 0+2048 1a 3 0+2048 ",
      "0k 2 0+2048 0k 3 0+2048 ", "0a 4 0+2048 0a 5 0+2048 0a 6 0+2048 0a 7 0+2048 ",
  };
  EXPECT_EQ(takeBatches(writeRing()), rewritten);
  EXPECT_EQ(traces.count("Handling TCAM parity error on FAP: 0 successful."), 1U);
  iface->cmdRingConfigIs(agent().mivoCmdRingHelper()->writeCmdRingConfig());
}

// An interface that a policy's TCAM data holds already takes no second reference.
TEST_F(PostcardTest, InstallingAnInterfaceTwiceTakesOneReference) {
  const Vorin::IntfId ethernet1("Ethernet1");
  sw.patch("{postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet1: p1}}}");
  sw.wait(1);
  const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
  const auto config = std::make_shared<DuvePostcardAclConfig>("p1");
  EXPECT_EQ(client().installPolicy("p1", config, ethernet1), rcInProgress);
  EXPECT_EQ(client().postcardIntfRefCount(ethernet1), 1);
  client().uninstallPolicy("p1", ethernet1);
  EXPECT_EQ(client().postcardIntfRefCount(ethernet1), 0);
  sw.loop().settle();
  sw.expect("{hardware/duve/mivo: {postcardIntf: null}, sim/tcam/Fap0: {entry: []}}");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
