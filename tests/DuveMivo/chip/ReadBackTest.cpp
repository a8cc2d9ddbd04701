/*
 * Reads chip tables back through the agent's read configs and compares the resulting text or
 * addresses with expected ones. Each test patches tables, LAGs or sessions into a simulated bench
 * of three chips, then calls a helper such as mirroring() or sflow(). The helpers feed run(),
 * which registers a config under a request number, lets the caller's lambda issue the reads,
 * settles the bench and returns what arrived on the command channel. Base address reads differ:
 * their result lands in a shared info object. As run() also checks for leftovers, each call
 * doubles as a cleanup test.
 */
#include "DuveMivo/chip/IreIntfBaseAddrReadConfig.h"
#include "DuveMivo/chip/MirroringEgressTableReadConfig.h"
#include "DuveMivo/chip/MirroringReadConfig.h"
#include "DuveMivo/chip/SflowReadConfig.h"
#include "platform/duve/Dmamem.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// Entries are put straight into the chips, and come out as answers.

namespace Hardware::Duve::Mivo {
namespace {

using enum CmdType;
using Vorin::IntfId;

// These ids follow the order of the chips in the bench description: J2 is FAP 0, J3 is FAP 1 and
// Old is FAP 2. Reordering that list would point the tests at other chips.
constexpr FapId j2{0};
constexpr FapId j3{1};
constexpr FapId firstGeneration{2};

// Port names run on across the chips. Ethernet9 and up are foreign to J2, which the tests use to
// check that rows stay within one FAP.
class ReadBack : public testing::Test {
 protected:
  // The state is applied while the bench is built, so a variant fixture passes it up from its own
  // constructor. Plain tests get the empty default.
  explicit ReadBack(const std::string& state = "{}")
      : bench(R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-8}, {name: J3, chip: BCM88860_A0, ports: Ethernet9-12},
                  {name: Old, chip: Jericho, ports: Ethernet13-14}])",
              state) {}

  /// Does what a creator does, and returns the answer. Whatever happens, nothing may be left behind.
  template <class Config, class Issue, class... Args>
  std::string run(FapId fap, std::map<CmdType, U8> counts, Issue issue, Args... args) {
    // The channel lives in this stack frame and the config gets just its socket, so the bench has
    // to settle before the function returns.
    const Agent::CommandChannel channel;
    const U16 reqNum = bench.helper->takeReqNum();
    const auto config =
        std::make_shared<Config>(ReadConfig::Inputs{bench.status, bench.smcd, channel.socket(), reqNum, fap}, args...);
    for (const auto& [type, count] : counts) {
      config->readQueueIs(type, count);
    }
    // Counts and registration both come before issue(), so the config is complete and filed under
    // its request number when replies come in.
    bench.helper->readConfigIs(reqNum, config);
    issue(*config, bench.helper->readCmdRingConfig());
    // Issuing the reads must not finish the request by itself. The channel is still open here,
    // even for a FAP that cannot be read, and closes during settle().
    EXPECT_FALSE(channel.closedByAgent());
    bench.settle();
    // The base address config hands its result to a shared object and leaves the channel open, so
    // the expectation flips for that one type.
    EXPECT_EQ(channel.closedByAgent(), (!std::is_same_v<Config, IreIntfBaseAddrReadConfig>));
    // The finished config must be gone from the helper, and the command ring must be the one DMA
    // block still named. A read buffer that outlived its request would show up here.
    EXPECT_TRUE(bench.helper->readConfig().empty());
    EXPECT_EQ(DmaMemory::ofProcess()->names(), std::vector<std::string>{"MivoCmdRing"});
    return channel.answer();
  }

  // Rows are joined from several tables, each counted once per core. For ingress, a port's entry
  // gives a code, the code gives a command, and the command selects the action, probability and
  // header entries; for egress, the port's profile is first mapped to a code. The session config
  // and internal LAGs supply what the chip tables do not hold: ACL sources and next hops.
  std::string mirroring(FapId fap) {
    const U8 cores = bench.status->numCores(fap);
    return run<MirroringReadConfig>(
        fap,
        {{readIhbSnifActProfile, cores},
         {readSnifActionTable, cores},
         {readItppSniffSysHeaderInfo, cores},
         {readIppdMirrorCodeToCmd, cores},
         {readIhpLlMirrorProfile, cores},
         {readTxLlMirrorProfile, cores},
         {readTxMirrorProfileMapping, cores}},
        [](auto& config, const auto& ring) {
          config.readRxPortMirrorInfo(ring);
          config.readTxPortMirrorInfo(ring);
          config.readTxMirrorProfileMapping(ring);
          // The snif type is the middle number of the action table keys: "0,1,3" is core 0,
          // mirror, profile 3. The sflow helper asks for samples, which have 2 there.
          config.readActionCmdSnifInfo(ring, snifTypeMirror_);
        },
        bench.entity<Mirroring::Config>("mirroring/hwconfig"), internalLags);
  }

  // Needs no sessions or LAGs, because the answer is a dump by table and core and not a set of
  // rows joined per port.
  std::string egressTable(FapId fap) {
    const U8 cores = bench.status->numCores(fap);
    return run<MirroringEgressTableReadConfig>(
        fap, {{readTxLlMirrorProfile, cores}, {readTxMirrorAction, cores}, {readTxMirrorProfileMapping, cores}},
        [](auto& config, const auto& ring) {
          config.readTxPortMirrorInfo(ring);
          config.readTxMirrorAction(ring);
          config.readTxMirrorProfileMapping(ring);
        });
  }

  std::string sflow(FapId fap, std::vector<std::pair<const char*, U8>> codes) {
    // An interface may be entered more than once with different codes, as Ethernet1 is with 1 and
    // 19.
    IntfPortCodeList list;
    for (const auto& [name, code] : codes) {
      list.intfPortCodeIs({IntfId(name), code}, true);
    }
    const U8 cores = bench.status->numCores(fap);
    // The statistics code table gets two per core where the others get one, so 4 instead of 2 on a
    // chip with two cores. The rows use two codes, 1 for ingress and 19 for egress.
    return run<SflowReadConfig>(fap,
                                {{readIhbSnifActProfile, cores},
                                 {readSnifActionTable, cores},
                                 {readIppdStatSampleCodeToCmd, static_cast<U8>(2 * cores)},
                                 {readIppePinfoLlr, cores}},
                                [&](auto& config, const auto& ring) {
                                  // The list is handed over before the reads are issued. Capturing
                                  // it by reference works because run() calls the lambda before
                                  // this function returns.
                                  config.sflowPortCodeIs(list);
                                  config.readActionCmdSnifInfo(ring, snifTypeSample_);
                                  config.readPortStatisticsCodes(ring);
                                });
  }

  std::optional<IreIntfBaseAddrInfo> ireBaseAddresses(FapId fap) {
    // Starts with a fresh map on each call, so an empty optional means that this read stored
    // nothing for the FAP, while an error reply stores zeros. The text from run() is ignored.
    const auto info = std::make_shared<IreCtxtMapInfo>();
    run<IreIntfBaseAddrReadConfig>(
        fap, {{readIreIntfBaseAddrConfig, 1}},
        [](auto& config, const auto& ring) { config.readIreIntfBaseAddrConfig(ring); }, info);
    return info->intfBaseAddrMap.get(fap);
  }

  /// Profile 2 copies to Ethernet8 on both cores, and the session with id 1 mirrors through ACLs.
  void mirrorThroughAcls() {
    // Session a mixes the cases: Ethernet1 has an ACL and no direction, Ethernet2 has no ACL,
    // Ethernet10 is on J3, and Port-Channel1 has direction 2 and one member on each chip. Session
    // b has an ACL but no id. The actions sit at profile 2, one above session id 1.
    bench.patch(R"(
      sim/lag: {member: {Port-Channel1: [Ethernet4, Ethernet9]}}
      sim/chip/J2/SnifActionTable: {"0,1,2": {destination: 0x30107}, "1,1,2": {destination: 0x30107}}
      mirroring/hwconfig:
        session:
          a: {id: 1, srcIntf: {Ethernet1: {aclName: x}, Ethernet2: {}, Ethernet10: {aclName: x},
                               Port-Channel1: {aclName: x, direction: 2}}}
          b: {srcIntf: {Ethernet3: {aclName: x}}}
    )");
  }

  ChipBench bench;
  // Built anew for each test. A test adds the LAGs that its destinations name before it calls
  // mirroring().
  Pelto::Ptr<DuveLagInternalLagConfig> internalLags = std::make_shared<DuveLagInternalLagConfig>();
};

// Overlapping matches count too, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Each port's copies follow the tables of its own core: odd ports are on core 0, even ones on core 1.
TEST_F(ReadBack, MirroringShowsEachKindOfDestination) {
  // Number 7 is what the low digits of destination 0xE8007 refer to. The second member is a
  // default IntfId, which must come out as "invalid dst" and not be dropped.
  const auto nextHops =
      internalLags->internalLagIs({{LagPartition::partitionInternal_, LagNumber(7)}, SchanAccel::Fapmask::allFaps()});
  nextHops->memberIs(0, IntfId("Ethernet9"));
  nextHops->memberIs(1, IntfId());
  // RX codes 2 to 5 and TX profile 4, whose slot holds code 1. Code 4 leads to a profile without action, and code 5 to
  // an unknown port; TX profile 3 has no code.
  bench.patch(R"(
    sim/lag: {member: {Port-Channel5: [Ethernet10]}}
    sim/chip/J2/IhpLlMirrorProfile:
      {"1,0,2": {llMirrorProfile: 2}, "0,0,3": {llMirrorProfile: 3}, "1,0,4": {llMirrorProfile: 4}, "0,0,5": {llMirrorProfile: 5}}
    sim/chip/J2/TxLlMirrorProfile:
      {"0,0,1": {outPortMirrorProfile: 4}, "1,0,2": {outPortMirrorProfile: 4}, "0,0,7": {outPortMirrorProfile: 3}}
    sim/chip/J2/TxMirrorProfileMapping: {"0,0,0": {txMirProfile4: 1}, "1,0,0": {txMirProfile4: 1}}
    sim/chip/J2/IppdMirrorCodeToCmd:
      {"0,0,1": {mirrorCommand: 1}, "1,0,1": {mirrorCommand: 1}, "1,0,2": {mirrorCommand: 2}, "0,0,3": {mirrorCommand: 3},
       "1,0,4": {mirrorCommand: 4}, "0,0,5": {mirrorCommand: 5}}
    sim/chip/J2/SnifActionTable:
      {"0,1,1": {destination: 0x30031}, "1,1,1": {destination: 0x30031}, "1,1,2": {destination: 0xD8000},
       "0,1,3": {destination: 0xE8007}, "0,1,5": {destination: 0x30999}}
    sim/chip/J2/IhbSnifActProfile: {"0,1,1": {samplingProbability: 9}, "1,1,1": {samplingProbability: 9}}
    # The system holds a first-generation chip, whose layout the kept FTMH has: the outlif is in its field.
    sim/chip/J2/SnifSysHeaderInfoTable: {"0,0,67": {jMcidOrOutlif: 0xABC}}
  )");
  // Ethernet3 traced: entry "0,0,3" holds code 3, which gives command 3 on core 0. Action "0,1,3"
  // has destination 0xE8007, so LAG 7 with its two next hops, and header entry 67, which is 64 for
  // mirror plus profile 3, supplies tunnel 0xabc. For egress on Ethernet1, profile 4 maps to code
  // 1, then command 1 with probability 9. Profiles 2 and 3 have no probability set and show 0.
  EXPECT_EQ(mirroring(j2),
            "| Ethernet2           | Port-Channel5      LagId:0      | Ingress   | 0                  |\n"
            "| Ethernet2           | CoppSystemMirroring             | Egress    | 9                  |\n"
            "| Ethernet3           | TunnelId:0xabc     LagId:7      | Ingress   | 0                  |\n"
            "|    NextHop          | Ethernet9                       | --        |                    |\n"
            "|    NextHop          | invalid dst                     | --        |                    |\n"
            "| Ethernet1           | CoppSystemMirroring             | Egress    | 9                  |\n");
}

// Core 1 has no port at FAP port 1: its profile is skipped, and Ethernet2 after it is read on.
TEST_F(ReadBack, MirroringGoesOnAfterABadLagAndAfterAPortWithoutInterface) {
  bench.patch(R"(
    sim/chip/J2/IhpLlMirrorProfile:
      {"0,0,1": {llMirrorProfile: 1}, "0,0,3": {llMirrorProfile: 2}, "0,0,5": {llMirrorProfile: 3},
       "1,0,1": {llMirrorProfile: 3}, "1,0,2": {llMirrorProfile: 3}}
    sim/chip/J2/IppdMirrorCodeToCmd:
      {"0,0,1": {mirrorCommand: 1}, "0,0,2": {mirrorCommand: 2}, "0,0,3": {mirrorCommand: 3}, "1,0,3": {mirrorCommand: 3}}
    sim/chip/J2/SnifActionTable:
      {"0,1,1": {destination: 0xC8001}, "0,1,2": {destination: 0xD8801}, "0,1,3": {destination: 0x30107},
       "1,1,3": {destination: 0x30107}}
  )");
  // Ethernet1 and Ethernet3 lead to 0xC8001 and 0xD8801 and give no row, yet reading goes on to
  // Ethernet5. Its code 3 leads to 0x30107, which is Ethernet8.
  EXPECT_EQ(mirroring(j2),
            "| Ethernet2           | Ethernet8                       | Ingress   | 0                  |\n"
            "| Ethernet5           | Ethernet8                       | Ingress   | 0                  |\n");
}

TEST_F(ReadBack, MirroringShowsTheAclSourcesOfThisFapUntilAProfileIsOutOfRange) {
  mirrorThroughAcls();
  // Adds sessions c and d to a and b. Id 31 leads to a profile above SnifProfile::max, and d
  // repeats the good id 1 to show whether anything after c is still handled.
  bench.patch(R"(mirroring/hwconfig: {session: {c: {id: 31, srcIntf: {Ethernet5: {aclName: x}}},
                                                d: {id: 1, srcIntf: {Ethernet6: {aclName: x}}}}})");
  const TraceCapture trace("MivoReadConfig/0");
  // Ethernet6 has no row, so the session out of range ends the walk, while the rows made before it
  // are still sent. Port-Channel1 shows up as Ethernet4, its member on this chip, and for egress
  // alone.
  EXPECT_EQ(mirroring(j2),
            "| Ethernet1           | Ethernet8                       | OutAcl    | 0                  |\n"
            "| Ethernet1           | Ethernet8                       | InAcl     | 0                  |\n"
            "| Ethernet4           | Ethernet8                       | OutAcl    | 0                  |\n");
  EXPECT_EQ(trace.count("> Hardware::Duve::SnifProfile::max not allowed"), 1U);
}

struct ReadBackWithoutEgressAcls : ReadBack {
  // Hands the toggle to the base as initial state, so it is off before a test body runs.
  ReadBackWithoutEgressAcls() : ReadBack("sim/process: {toggle: {J2FilteredTxMirroringToGRE: false}}") {}
};

TEST_F(ReadBackWithoutEgressAcls, MirroringShowsOnlyIngressAcls) {
  mirrorThroughAcls();
  // Both OutAcl rows are gone. Ethernet1 keeps its ingress row, and Port-Channel1, whose direction
  // is egress, has none left.
  EXPECT_EQ(mirroring(j2),
            "| Ethernet1           | Ethernet8                       | InAcl     | 0                  |\n");
}

TEST_F(ReadBack, TheEgressTablesAreDumpedForEachCore) {
  bench.patch(R"(
    sim/chip/J2/TxLlMirrorProfile: {"1,0,0": {outPortMirrorProfile: 0xE00141}}
    sim/chip/J2/TxMirrorAction: {"1,0,0": {mirProfile0: 0x5A0000ABCD}}
    sim/chip/J2/TxMirrorProfileMapping: {"1,0,0": {txMirProfile0: 300}}
  )");
  const std::string answer = egressTable(j2);
  EXPECT_TRUE(answer.starts_with("\nTx Port Mirroring Profile Table (ETPPB_VID_MIRROR_PROFILE_TABLE)\n\nJ2.0\n"));
  // The rows with values belong to core 1. 0xE00141 splits into eight columns of 3 bits from the
  // low end: 0x141 gives 1, 0 and 5, and the top three bits give 7. The probability 0x55e6 is
  // 0xABCD shifted right by one bit.
  for (const char* part :
       {"\nJ2.1\nOffset\tVID(0)\tVID(1)\tVID(2)\tVID(3)\tVID(4)\tVID(5)\tVID(6)\tVID(7)\n"
        "------\t------\t------\t------\t------\t------\t------\t------\t------\n"
        "     0\t     1\t     0\t     5\t     0\t     0\t     0\t     0\t     7\n",
        "\nTx Mirror Action Table (ETPPB_MIRROR_ACTION_TABLE)\n\nJ2.0\n",
        "\nJ2.1\nMirror Action Profile\tProbablity\tCrop Packet\tAppend Original FTMH\tRecycle Cmd (Mirror Profile)\n"
        "---------------------\t----------\t-----------\t--------------------\t----------------------------\n"
        "                    0\t0x000055e6\t          1\t                   1\t                           2\n",
        "\nTx Mirror Profile Mapping Table (IPPE_RECYC_MRR_PROFILE_MAPPING)\n\nJ2.0\n",
        "\nJ2.1\nRecycle Cmd (Mirror Profile)\tMirror Code\n----------------------------\t-----------\n"
        "                           0\t        300\n"}) {
    EXPECT_EQ(occurrences(answer, part), 1U) << part;
  }
  // Three titles take 2 line breaks each. On each of the 2 cores, each table adds 4 around its
  // headings, and the tables have 256, 8 and 8 rows: 6 + 2 * 284 = 574. This catches extra or lost
  // rows that the parts above would not reveal.
  EXPECT_EQ(occurrences(answer, "\n"), 3 * 2 + 2 * (3 * 4 + 256 + 8 + 8U));
}

TEST_F(ReadBack, NoMoreThanFourCoresAreRead) {
  // The status claims six cores for FAP 1, and the helpers pass that six on as counts. The data
  // sits on core 3, the last one that should be read.
  bench.patch(R"(
    hardware/duve/system/status/duve: {numCores: {1: 6}}
    sim/chip/J3/TxLlMirrorProfile: {"3,0,255": {outPortMirrorProfile: 6}}
    sim/chip/J3/IhpLlMirrorProfile: {"3,0,4": {llMirrorProfile: 17}}
    sim/chip/J3/IppdMirrorCodeToCmd: {"3,0,17": {mirrorCommand: 17}}
    sim/chip/J3/SnifActionTable: {"3,1,17": {destination: 0x30100}}
  )");
  const std::string answer = egressTable(j3);
  // Three tables on four cores give 12 headings; six cores would give 18.
  EXPECT_EQ(occurrences(answer, "\nJ3."), 3 * 4U);
  // Row 255 directly followed by the next title shows that this is the last row of the last core
  // in the first table.
  EXPECT_EQ(
      occurrences(answer, "   255\t     6\t     0\t     0\t     0\t     0\t     0\t     0\t     0\n\nTx Mirror Action"),
      1U);
  EXPECT_EQ(mirroring(j3),
            "| Ethernet12          | Ethernet1                       | Ingress   | 0                  |\n");
}

// Ethernet1 and Ethernet5 are on core 0, Ethernet2 on core 1. Ingress rows are for the ports whose own entry holds code
// 1, and egress rows for the agent's ports of code 19; a code that is neither, and a LAG without members, give none.
// Core 1 has no port at FAP port 1: its entry is skipped, and Ethernet2's after it is read on.
TEST_F(ReadBack, SflowShowsThePortsOfThisFapWithTheCommandsOfTheirCores) {
  bench.patch(R"(
    sim/lag: {member: {Port-Channel1: [Ethernet2], Port-Channel2: [Ethernet5, Ethernet9]}}
    sim/chip/J2/IppePinfoLlr:
      {"0,0,1": {defaultActionStatisticsCode: 1}, "1,0,1": {defaultActionStatisticsCode: 1},
       "1,0,2": {defaultActionStatisticsCode: 1}, "0,0,3": {defaultCpuTrapCode: 9}}
    sim/chip/J2/IppdStatSampleCodeToCmd:
      {"0,0,1": {statSamplingCommand: 1}, "0,0,19": {statSamplingCommand: 19}, "1,0,1": {statSamplingCommand: 1}}
    sim/chip/J2/SnifActionTable:
      {"0,2,1": {destination: 0x30031}, "0,2,19": {destination: 0x30032}, "1,2,1": {destination: 0x30031}}
    sim/chip/J2/IhbSnifActProfile:
      {"0,2,1": {samplingProbability: 1000}, "0,2,19": {samplingProbability: 20}, "1,2,1": {samplingProbability: 1000}}
  )");
  // Ethernet10 and Ethernet9 are on J3 and give no rows. Ethernet2 is listed by its own name but
  // shown under its LAG, while Port-Channel2 is expanded to Ethernet5. The fifth column is the low
  // part of the destination: 0x31 is 49 and 0x32 is 50.
  EXPECT_EQ(sflow(j2, {{"Ethernet1", 1},
                       {"Ethernet1", 19},
                       {"Ethernet2", 1},
                       {"Ethernet3", 0},
                       {"Ethernet4", 7},
                       {"Ethernet10", 1},
                       {"Port-Channel2", 19},
                       {"Port-Channel2", 32},
                       {"Port-Channel3", 1}}),
            "| Ethernet1                      | ingress   |   1         |   1         |   49        | 1000        |\n"
            "| Ethernet1                      | egress    |   19        |   19        |   50        | 20          |\n"
            "| Port-Channel1 | Ethernet2      | ingress   |   1         |   1         |   49        | 1000        |\n"
            "| Port-Channel2 | Ethernet5      | egress    |   19        |   19        |   50        | 20          |\n");
}

TEST_F(ReadBack, TheIreBaseAddressesAreStoredAndAreZeroAfterAnErrorReply) {
  EXPECT_EQ(ireBaseAddresses(j2), (IreIntfBaseAddrInfo{0x100, 0x200}));

  // Each try of the read fails; only the last one's reply is handed on.
  const TraceCapture trace("MivoCmdRing/2");
  bench.failNext(7, SchanAccel::CmdRingSm::triesPerCommand);
  // The error still stores an entry, with zeros. Had nothing been stored, the result would be an
  // empty optional and differ from this value.
  EXPECT_EQ(ireBaseAddresses(j2), IreIntfBaseAddrInfo());
  EXPECT_EQ(trace.count("Error reading from IreIntfConfig, firstFapId: 0, numFaps: 1, coreInfo: 0"), 1U);
}

TEST_F(ReadBack, AFapThatCannotBeReadIsFinishedLaterWithNoRows) {
  // One FAP is a first-generation chip and the other, 9, is not in the bench. Both must still end
  // their requests, which run() checks through the channel.
  for (const FapId fap : {firstGeneration, FapId(9)}) {
    EXPECT_EQ(mirroring(fap), "");
    EXPECT_EQ(sflow(fap, {{"Ethernet13", 1}}), "");
    EXPECT_EQ(occurrences(egressTable(fap), "\n"), 3 * 2U) << "only the titles";
    EXPECT_EQ(ireBaseAddresses(fap), std::nullopt);
  }
  // Across all the calls above, no command entered the ring, which is also why the base address
  // map stayed without an entry.
  EXPECT_EQ(bench.helper->readCmdRingConfig()->enqueueVersion(), 0U);
}

TEST_F(ReadBack, RequestNumbersWrapAndPassOverThoseInUse) {
  // Just occupies number 0. No read is issued for this config, so it can do without a socket and
  // an info object.
  bench.helper->readConfigIs(
      0, std::make_shared<IreIntfBaseAddrReadConfig>(ReadConfig::Inputs{bench.status, bench.smcd, 0, 0, j2}, nullptr));
  bench.helper->reqNumIs(65535);
  EXPECT_EQ(bench.helper->takeReqNum(), 65535);
  // After 65535 the 16-bit number wraps to 0, which is taken, so the next one handed out is 1.
  EXPECT_EQ(bench.helper->takeReqNum(), 1);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
