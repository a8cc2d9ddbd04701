#include "DuveMivo/chip/WriteCmds.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// The commands that compute their image.

namespace Hardware::Duve::Mivo {
namespace {

class WriteCmds : public testing::Test {
 protected:
  void write(const CmdPtr& cmd) {
    enqueueAlone(bench.writeRing(), cmd);
    bench.settle();
  }

  const SchanAccel::Fapmask all = SchanAccel::Fapmask::allFaps();
  ChipBench bench{
      R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-8}, {name: J3, chip: BCM88860_A0, ports: Ethernet9},
                      {name: Packed, chip: BCM88800_A0, ports: Ethernet11-18}])"};
};

TEST_F(WriteCmds, ARateBecomesAProbability) {
  // The last three: a remainder of at least the quotient, one below it, and the last rate before the floor.
  const std::pair<U32, U32> cases[] = {{1, 16777215}, {2, 8388606}, {3, 5592404}, {8388607, 1},
                                       {~0U, 1},      {4096, 4095}, {4097, 4094}, {8388606, 2}};
  for (const auto& [rate, probability] : cases) {
    write(ihbSnifActProfileWriteCmdFactory(all, bench.status, snifTypeSnoop_, SnifProfile(4), rate));
    bench.expect(Qel::format("sim/chip/J2/IhbSnifActProfile: {{'1,0,4': {{samplingProbability: {}}}}}", probability));
  }
  write(ihbSnifActProfileWriteCmdFactory(all, bench.status, snifTypeSnoop_, SnifProfile(4), 0));
  bench.expect("sim/chip/J2/IhbSnifActProfile: {'1,0,4': null}");
}

TEST_F(WriteCmds, TheTxMirrorActionsDifferByGeneration) {
  write(txMirrorActionWriteCmdFactory(all, bench.status, {{SnifProfile(2)}}));
  bench.expect(R"(
    sim/chip/J2/TxMirrorAction:
      "1,0,0": {mirProfile0: 0x1BFFFFFFFF, mirProfile1: 0x23FFFFFFFF, mirProfile2: 0x53FFFFFFFF,
                mirProfile6: 0xC3FFFFFFFF, mirProfile7: 0}
    sim/chip/J3/TxMirrorAction:
      "3,0,0": {mirProfile0: 0, mirProfile1: 0x191, mirProfile2: 0x291, mirProfile6: 0x691, mirProfile7: 0x7B1}
  )");
}

TEST_F(WriteCmds, TheEpmfMapIsReadWhenItsMessageIsFilled) {
  write(cfgMapSniffToMirrorActionWriteCmdFactory(all, bench.status, nullptr, nullptr));
  bench.expect("sim/chip/J2/CfgMapSniffToMirrorAction: {'0,0,0': {cfgMapSniffToMirrorAction: 0x68F}}");

  const auto tx = bench.ringSm->txMirrorInfo();
  const auto epmf = bench.ringSm->epmfMirrorInfo();
  enqueueAlone(bench.writeRing(), cfgMapSniffToMirrorActionWriteCmdFactory(all, bench.status, tx, epmf));
  epmf->freeEpmfProfileIdDel(2);
  epmf->epmfMirrorSessionInfoIs("s")->epmfProfileIdIs(2);
  tx->txMirrorSessionInfoIs("s")->txProfileIdIs(5);
  bench.settle();
  bench.expect("sim/chip/J2/CfgMapSniffToMirrorAction: {'0,0,0': {cfgMapSniffToMirrorAction: 0x74F}}");
}

TEST_F(WriteCmds, ThePtcEntryHoldsItsOwnPortOrItsGroupOfFour) {
  bench.patch(
      R"(hardware/duve/mivo: {tapPort: {Ethernet5: {vxlanStrip: true}, Ethernet7: {}, Ethernet9: {vxlanStrip: true},
                   Ethernet15: {vxlanStrip: true}, Ethernet16: {vxlanStrip: true}, Ethernet17: {}}})");
  const TraceCapture unsupported("MivoCmdRing/3");
  for (const auto& [fap, port] : {std::pair(0U, 5U), {0U, 7U}, {1U, 1U}, {2U, 6U}}) {
    write(ippeLlrPtcTableWriteCmdFactory(SchanAccel::Fapmask::of(fap), bench.status,
                                         bench.entity<MivoStatus>(mivoStatusPath), FapId(fap), port, true));
  }
  bench.expect(R"(
    sim/chip/J2/IppeLlrPtcTable: {"0,0,5": {llrPtcProfile: 3}, "0,0,7": null}
    sim/chip/Packed/IppeLlrPtcTable: {"0,0,1": {llrPtcProfile: 0x330}}
    sim/chip/J3/IppeLlrPtcTable: {"0,0,1": null}
  )");
  // With TAP aggregation off no port strips, whatever its tap-port entry says.
  write(ippeLlrPtcTableWriteCmdFactory(SchanAccel::Fapmask::of(2), bench.status,
                                       bench.entity<MivoStatus>(mivoStatusPath), FapId(2), 6, false));
  bench.expect(R"(sim/chip/Packed/IppeLlrPtcTable: {"0,0,1": null})");
  EXPECT_EQ(unsupported.count("Not supported for chipType BCM88860_A0"), 1U);
  EXPECT_EQ(bench.ringSm->cmdRingSm()->unexpectedErrors(), 0U);
}

TEST_F(WriteCmds, AQueuePairIsWrittenOnlyWhereTheTableHasIt) {
  write(mirrQpToChannelMapWriteCmdFactory(all, bench.status, 512, 0x123));
  bench.expect("sim/chip/Packed/MirrQpToChannelMap: {'0,0,512': {channel: 0x23}}");
  EXPECT_TRUE(bench.read("sim/chip/J2/MirrQpToChannelMap").members.empty());
}

TEST_F(WriteCmds, VidIndexesAndSnoopCodesFindTheirBits) {
  TxPortMirrorInfo port;
  port.localPortId = 3;
  port.mirrorProfileIs(VidIndex(0), SnifProfile(1));
  port.mirrorProfileIs(VidIndex(2), SnifProfile(5));
  write(txLlMirrorProfileWriteCmdFactory(all, bench.status, port.localPortId, txMirrorProfilesImage(port)));
  write(snoopCodeToCmdWriteCmdFactory(all, bench.status, 300, 0x105));
  bench.expect(R"(
    sim/chip/J3/TxLlMirrorProfile: {"0,0,3": {outPortMirrorProfile: 0x141}}
    sim/chip/J3/SnoopCodeToCmd: {"2,0,300": {snoopCommand: 5}}
  )");
  EXPECT_THROW(VidIndex(8), Qel::RangeException);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
