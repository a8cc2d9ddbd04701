/*
 * Writes mirroring set-ups into one simulated chip and reads them back as the text rows an agent
 * command would print. A row needs several tables to agree: the port's profile, the map from
 * mirror codes to sniff profiles, the action with its destination, and the system header. The
 * helpers each write one of these, and the tests call them before any read-back. A read-back only
 * starts work; its rows are on the channel once the bench has settled. The suite runs on three
 * chips and expects the same text from each.
 */
#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/MirroringReadConfig.h"
#include "DuveMivo/chip/PortMirrorConfig.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "platform/duve/Dmamem.h"
#include "platform/entities/DuveLag.h"
#include "platform/statedb/AgentCommand.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// What the writers put into a chip comes back through the mirroring read-back.

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

class MirrorRoundTrip : public testing::TestWithParam<const char*> {
 protected:
  // Profile, destination and outlif make up one action. The append flag also picks the field that
  // carries the outlif: outlifValue in append mode, the base header's mcidOrOutlif otherwise. Both
  // hardware tables share the one command map, which must hold the action before the config writes
  // it. A probability of 1 comes back as 16777215, which is 0xFFFFFF, in the last column of a row.
  void writeAction(U32 profile, DestinationId destination, U32 outlif = 0, bool append = false) {
    ActionCmdMirrorInfo cmd;
    cmd.mirrorProfile = SnifProfile(profile);
    cmd.prob = 1;
    cmd.destinationId = destination;
    cmd.sniffAppendMode = append;
    (append ? cmd.outlifValue : cmd.ftmhBaseInfo.mcidOrOutlif) = outlif;
    const auto cmds = std::make_shared<MirrorActionCmds>();
    cmds->actionCmdIs(cmd.mirrorProfile, cmd);
    ActionCmdMirrorConfig{bench.status, cmd,
                          std::make_shared<MirrorSnifActionHwTable>("", appIdMirroring, bench.status, cmds),
                          std::make_shared<MirrorSnifSysHeaderInfoHwTable>("", appIdMirroring, bench.status, cmds)}
        .writeHw(bench.writeRing(), SchanAccel::Fapmask::allFaps());
  }

  // Takes the port's FAP, core and FAP port from the bench status instead of fixed numbers,
  // because the suite's chips may place a port differently. All VLAN indexes get the same profile,
  // both ends of the range included.
  template <class Info>
  Info portInfo(const char* name, U32 profile) {
    Info info{IntfId(name)};
    const PortMap place = bench.status->portMap(bench.status->systemPhyPortId(info.intfId));
    info.fapId = place.fapId;
    info.localCoreId = place.core;
    info.localPortId = place.fapPortId;
    for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
      info.mirrorProfileIs(VidIndex(vid), SnifProfile(profile));
    }
    return info;
  }

  void mirrorRx(const char* name, U32 profile) {
    RxPortMirrorConfig{bench.status, &record, portInfo<RxPortMirrorInfo>(name, profile)}.writeHw(bench.writeRing());
  }

  /// Each mirror code stands for the sniff profile of its number, as mirroring's start writes the map.
  void mapMirrorCodes() {
    const auto batch = SchanAccel::schanCmdsFactory();
    // The map is filled for FAP 0 alone, the only one on this bench, and goes to the ring as one
    // batch.
    for (U8 code = 0; code <= SnifProfile::max; ++code) {
      batch->cmdEnq(
          ippdMirrorCodeToCmdWriteCmdFactory(SchanAccel::Fapmask::of(FapId(0)), bench.status, code, SnifProfile(code)));
    }
    cmdBatchEnqHelper(bench.writeRing(), batch);
  }

  /// The TX profile's slot of the mapping register holds the mirror code.
  void mirrorTx(const char* name, U32 txProfile, U8 profile) {
    TxPortMirrorConfig{bench.status, &record, portInfo<TxPortMirrorInfo>(name, txProfile), {{{txProfile, profile}}}}
        .writeHw(bench.writeRing());
  }

  /// Starts a read-back that answers on the channel.
  void readBack(const Agent::CommandChannel& channel) {
    const U16 reqNum = bench.helper->takeReqNum();
    const auto read = std::make_shared<MirroringReadConfig>(
        ReadConfig::Inputs{bench.status, bench.smcd, channel.socket(), reqNum, FapId(0)},
        std::make_shared<Mirroring::Config>(), std::make_shared<DuveLagInternalLagConfig>());
    // Each of these seven reads is done once per core, so the config is given the core count for
    // each type. This and the registration under the request number come before the first read is
    // enqueued.
    for (const CmdType perCore :
         {CmdType::readIhbSnifActProfile, CmdType::readSnifActionTable, CmdType::readItppSniffSysHeaderInfo,
          CmdType::readIppdMirrorCodeToCmd, CmdType::readIhpLlMirrorProfile, CmdType::readTxLlMirrorProfile,
          CmdType::readTxMirrorProfileMapping}) {
      read->readQueueIs(perCore, bench.status->numCores(FapId(0)));
    }
    bench.helper->readConfigIs(reqNum, read);
    const auto& ring = bench.helper->readCmdRingConfig();
    read->readActionCmdSnifInfo(ring, snifTypeMirror_);
    read->readRxPortMirrorInfo(ring);
    read->readTxPortMirrorInfo(ring);
    read->readTxMirrorProfileMapping(ring);
  }

  Pelto::String answer() {
    const Agent::CommandChannel channel;
    readBack(channel);
    // The read-back works asynchronously, so the channel is read only after the bench has settled.
    bench.settle();
    return channel.answer();
  }

  ChipBench bench{Qel::format("[{{name: Fap0, chip: {}, ports: Ethernet1-8}}]", GetParam())};
  PortMirrorTablesRecord record;
};

TEST_P(MirrorRoundTrip, TheRowsShowWhatTheChipHolds) {
  mapMirrorCodes();
  // System ports count from 256 for Ethernet1 on this bench, so 263 prints as Ethernet8 and 262 as
  // Ethernet7.
  writeAction(3, {DestinationId::idTypeSnoopSysPort, 263});
  writeAction(4, {DestinationId::idTypeSnoopSysPort, 262});
  mirrorRx("Ethernet2", 3);
  mirrorTx("Ethernet2", 1, 4);

  // The writes are still in the ring when the two read-backs begin.
  const Agent::CommandChannel first;
  const Agent::CommandChannel second;
  // Two read-backs overlap under request numbers of their own. Each must fill and close its own
  // channel with the full set of rows.
  readBack(first);
  readBack(second);
  bench.settle();
  for (const Agent::CommandChannel* channel : {&first, &second}) {
    EXPECT_EQ(channel->answer(),
              "| Ethernet2           | Ethernet8                       | Ingress   | 16777215           |\n"
              "| Ethernet2           | Ethernet7                       | Egress    | 16777215           |\n");
    EXPECT_TRUE(channel->closedByAgent());
  }
  // Finished read-backs leave nothing behind: no config stays registered with the helper, and the
  // command ring's block is the only DMA memory still held.
  EXPECT_TRUE(bench.helper->readConfig().empty());
  EXPECT_EQ(DmaMemory::ofProcess()->names(), std::vector<Pelto::String>{"MivoCmdRing"});

  // On the core that holds Ethernet2, whose tables its copies follow.
  const U32 core = bench.status->portMap(bench.status->systemPhyPortId(IntfId("Ethernet2"))).core.value();
  // Changes the tables behind the writers' backs on this one core. The new destination ends in
  // 0x104, system port 260, and so prints as Ethernet5; the probability becomes 77; and without
  // action 4 the egress row disappears. The doubled braces are literal ones for the format call.
  bench.patch(Qel::format(R"(
    sim/chip/Fap0/SnifActionTable: {{"{0},1,3": {{destination: 0x30104}}, "{0},1,4": null}}
    sim/chip/Fap0/IhbSnifActProfile: {{"{0},1,3": {{samplingProbability: 77}}}}
  )",
                          core));
  EXPECT_EQ(answer(), "| Ethernet2           | Ethernet5                       | Ingress   | 77                 |\n");
}

TEST_P(MirrorRoundTrip, TheOutlifComesBackFromBothFormsOfTheSystemHeader) {
  const DestinationId lag(DestinationId::idTypeSnoopLag, 9, LagPartition::partitionInternal_);
  mapMirrorCodes();
  // Profiles 1 and 3 carry the outlif in the base header, 2 and 4 in the append form. The rows
  // must not show the difference: both print it as TunnelId beside the LAG number.
  writeAction(1, lag, 0x2ABCD);
  writeAction(2, lag, 0x31234, /*append=*/true);
  // Outlifs that need the fields' top bits, 22 in both forms.
  writeAction(3, lag, 0x3C0DE5);
  writeAction(4, lag, 0x2ABCDE, /*append=*/true);
  mirrorRx("Ethernet1", 1);
  mirrorRx("Ethernet4", 2);
  mirrorRx("Ethernet5", 3);
  mirrorRx("Ethernet6", 4);
  EXPECT_EQ(answer(),
            "| Ethernet1           | TunnelId:0x2abcd   LagId:9      | Ingress   | 16777215           |\n"
            "| Ethernet4           | TunnelId:0x31234   LagId:9      | Ingress   | 16777215           |\n"
            "| Ethernet5           | TunnelId:0x3c0de5  LagId:9      | Ingress   | 16777215           |\n"
            "| Ethernet6           | TunnelId:0x2abcde  LagId:9      | Ingress   | 16777215           |\n");
}

// The chip name doubles as the instance name, so a new value may hold only characters that gtest
// accepts in test names.
INSTANTIATE_TEST_SUITE_P(Chips, MirrorRoundTrip, testing::Values("BCM88690_B0", "BCM88480_A0", "BCM88860_A0"),
                         [](const auto& chip) { return chip.param; });

}  // namespace
}  // namespace Hardware::Duve::Mivo
