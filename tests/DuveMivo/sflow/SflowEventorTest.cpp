/*
 * Runs the machine that programs the Eventor engines against a simulated switch, and reads the
 * result back from the simulated chip's tables and from two status entities. The fixtures share
 * one flow: start() sets the threshold, builds the machine and adds FAP 0, program() lets both of
 * its delays pass, and the checks then read builder headers, enableSampling and the published
 * FAPs. Sampling goes off when a sequence begins and on when it ends, so the timing tests stop
 * just short of a delay and then step past it. Some tests also export the builders as a packet
 * capture and compare its bytes or let tshark decode it.
 */
#include "DuveMivo/sflow/SflowEventorSm.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/SflowAccel.h"
#include "sim/EventorView.h"
#include "tests/DuveMivo/chip/ChipBench.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Tshark.h"

// The Eventor engines of accelerated sFlow, programmed as accelerated sFlow asks: from the moment a FAP is added to the
// configuration, with the threshold and agent address given.

namespace Hardware::Duve::Mivo {
namespace {

// The machine stays null until start(), so a test can first leave old statuses behind or break the
// switch's configuration.
class SflowEventor : public testing::Test {
 protected:
  // Both parameters have defaults because googletest creates a fixture without arguments; derived
  // fixtures pass another chip or an initial state.
  explicit SflowEventor(const std::string& faps = baseSwitch, const std::string& state = "{}") : bench(faps, state) {}

  static constexpr const char* baseSwitch =
      "[{name: Fap0, chip: BCM88690_B0, ports: 'L3Flood1,Ethernet1-8', eventor: Ethernet8}]";

  /// Starts the machine with the threshold and agent, and adds FAP 0.
  void start(U16 threshold, U8 thresholdType, const char* agent = "10.1.1.1") {
    // Threshold and agent address are in place before the FAP is added, so its first sequence
    // already uses them. An agent address that changes later starts a new sequence.
    bench.patch(Qel::format(
        "hardware/sflowAccel/config: {{datagramTransmissionThreshold: {}, datagramTransmissionThresholdType: {}}}",
        threshold, thresholdType));
    config->agentIpAddrIs(*Vorin::IpGenAddr::parse(agent));
    sm = SflowEventorSmIs({.sflowEventorConfig = config,
                           .sflowAccelConfig = bench.entity<SflowAccel::Config>("hardware/sflowAccel/config"),
                           .duveStatus = bench.status,
                           .writeCmdRingConfig = bench.writeRing(),
                           .sflowAccelResMgrConfig = resMgrConfig,
                           .sflowAccelPPStatus = ppStatus});
    // Adding the FAP comes last, with the machine already there to see it, because this is what
    // sets off the sequence. Tests that call start() in a loop delete the FAP again before the
    // next round.
    config->fapIs(FapId(0));
    bench.settle();
  }

  /// Lets a whole sequence pass.
  void program() {
    // The chip is written one delay after the trigger and sampling resumes a second delay after
    // that; the extra second carries the clock past the sum of both.
    bench.wait(SflowEventorSm::programmingDelay + SflowEventorSm::enablingDelay + 1);
    bench.settle();
  }

  // Reads Fap0 whatever the fixture, so it cannot look at the second FAP of a two-FAP switch.
  Qel::Value builder(U32 number) {
    return *bench.read("sim/eventor/Fap0").find("builder")->find(std::to_string(number));
  }
  // The header is hex text with two characters a byte, so a position in it is twice the byte
  // offset: the IPv4 header begins at byte 20, character 40.
  Pelto::String header(U32 number) { return builder(number).find("header")->asText(); }
  std::size_t count(const std::string& path) { return bench.read(path).members.size(); }

  // Needs the FAP in both statuses. A false result therefore says only that one of them lacks it;
  // a test that cares which must ask each status itself.
  bool published(U16 fap) const {
    return resMgrConfig->eventorStatusHas(FapId(fap)) && ppStatus->eventorStatusHas(FapId(fap));
  }

  ChipBench bench;
  const Pelto::Ptr<SflowEventorConfig> config = std::make_shared<SflowEventorConfig>("sflowEventorConfig");
  const Pelto::Ptr<SflowAccelResourceMgrConfig> resMgrConfig =
      std::make_shared<SflowAccelResourceMgrConfig>("sflowAccelResMgrConfig");
  const Pelto::Ptr<SflowAccelPPStatus> ppStatus = std::make_shared<SflowAccelPPStatus>("sflowAccelPPStatus");
  // Declared last so that it is destroyed first, while the bench and the entities it was given
  // still exist.
  Pelto::Ptr<SflowEventorSm> sm;
};

// The port header of FAP port 9, then Ethernet with VLAN 120 up to IPv4.
const std::string toIpv4 =
    "8009"
    "00bbbbbbbbbb"
    "025a4e71c30d"
    "8100"
    "0078"
    "0800";

// Builder 0's header for 7 samples of 192 bytes: IPv4 of 1400 bytes, UDP from 5000 to 6343, and sFlow 5 from agent
// 10.1.1.1 as FAP 0 + 1.
const std::string builder0Header = toIpv4 +
                                   "45000578"
                                   "00000000"
                                   "4011c463"
                                   "10000001"
                                   "a1000011"
                                   "138818c7"
                                   "05640000"
                                   "00000005"
                                   "00000001"
                                   "0a010101"
                                   "00000001";

// Follows one sequence through its three states: sampling stopped and nothing written, engine
// written but FAP unpublished, sampling resumed and FAP published.
TEST_F(SflowEventor, AFapIsProgrammedAfterSamplingStopsAndPublishedWhenItResumes) {
  const TraceCapture batches("MivoCmdRing/8");
  start(7, SflowAccel::thresholdInSamples);
  EXPECT_FALSE(resMgrConfig->enableSampling());

  // One second short of the delay nothing may be written yet; the two seconds that follow end one
  // second past it.
  bench.wait(SflowEventorSm::programmingDelay - 1);
  bench.settle();
  EXPECT_EQ(batches.count("Num cmds"), 0U);
  bench.wait(2);
  bench.settle();
  // Initialisation, contexts, transmit header sizes, builders; then the unused builders' headers and builders 0 and 2.
  std::vector<std::string> expected = {"Num cmds 7", "Num cmds 34", "Num cmds 18", "Num cmds 54"};
  // Unused builders 4 to 15 give 12 batches and builders 0 and 2 one each, 14 together. With an
  // IPv4 agent, builders 1 and 3 get no header.
  expected.insert(expected.end(), 14, "Num cmds 2");
  std::vector<std::string> seen;
  for (const std::string& record : batches.records) {
    if (record.find("Num cmds") != std::string::npos) {
      seen.push_back(record.substr(record.find("Num cmds")));
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(published(0));

  // Builders 0 to 3 pair the agent's address family with the sample size: odd ones are for IPv6,
  // whose address makes the header 12 bytes longer, 76 instead of 64. Builders 2 and 3 take
  // samples of 204 bytes, so 7 of them need 1428 bytes instead of 7 * 192 = 1344. Builders from 4
  // on are set up like builder 0.
  for (U32 number = 0; number < 16; ++number) {
    SCOPED_TRACE(number);
    const bool expanded = number == 2 || number == 3;
    const bool v6 = number == 1 || number == 3;
    EXPECT_EQ(builder(number).find("samples")->asUnsigned(255), 7U);
    EXPECT_EQ(builder(number).find("queueMaxSize")->asUnsigned(2047), expanded ? 1428U : 1344U);
    EXPECT_EQ(builder(number).find("size")->asUnsigned(127), v6 ? 76U : 64U);
  }
  EXPECT_EQ(header(0), builder0Header);
  // Only three fields differ from builder 0: the IP length at character 44, its checksum at 60 and
  // the UDP length at 88. Each of the 7 samples is 12 bytes longer, so 1400 becomes 1484 (0x05cc),
  // UDP's 1380 becomes 1464 (0x05b8), and the checksum falls by the same 84, from c463 to c40f.
  std::string builder2 = builder0Header;
  builder2.replace(44, 4, "05cc").replace(60, 4, "c40f").replace(88, 4, "05b8");
  EXPECT_EQ(header(2), builder2);
  // Unused builders carry an IPv4 header of 1400 bytes without sFlow fields.
  EXPECT_EQ(header(4).substr(96), std::string(32, '0'));
  bench.expect(R"(
    sim/chip/Fap0/EventorSpaceRegions: {"0,0,0": {bufferStartAddr: 0, bufferEndAddr: 51},
                                        "0,0,31": {bufferStartAddr: 1581, bufferEndAddr: 1632}}
    sim/chip/Fap0/EventorRxMainBufferThreshold:
      "0,0,0": {rxBufferTh0: 48, rxBufferTh1: 48, rxBufferTh2: 51, rxBufferTh3: 51, rxBufferTh4: 48, rxBufferTh15: 48}
    sim/chip/Fap0/EventorTxEngDummyPattern: {"0,0,0": {txEngDummyPatternValue: 0xd644098f}}
    sim/chip/Fap0/EventorPipeSelector: {"0,0,0": null}
    sim/chip/Fap0/EventorEvpckHeaderStack: {"0,0,0": {evpckHeaderStackDestination: 7, evpckHeaderStackEn: 0}}
  )");

  bench.wait(SflowEventorSm::enablingDelay);
  bench.settle();
  EXPECT_TRUE(resMgrConfig->enableSampling());
  EXPECT_TRUE(published(0));
}

// Moves the agent address while the first sequence is still waiting; the delays must then count
// from the change.
TEST_F(SflowEventor, EachQueueingEventStartsTheSequenceAgain) {
  // Left by an earlier run for a FAP that is neither configured nor has an Eventor port.
  ppStatus->eventorStatusIs(FapId(1));
  resMgrConfig->eventorStatusIs(FapId(1));
  const TraceCapture batches("MivoCmdRing/8");
  start(7, SflowAccel::thresholdInSamples);
  // Stale statuses go during start() itself, without waiting for either delay.
  EXPECT_FALSE(ppStatus->eventorStatusHas(FapId(1)));
  EXPECT_FALSE(resMgrConfig->eventorStatusHas(FapId(1)));

  bench.wait(10);
  // This is 10 seconds into the first delay. Had the first sequence kept its time, its batches
  // would be there 9 seconds before the check for none below.
  config->agentIpAddrIs(*Vorin::IpGenAddr::parse("10.1.1.2"));
  bench.settle();
  // Times from the new address on.
  bench.wait(SflowEventorSm::programmingDelay - 1);
  bench.settle();
  EXPECT_EQ(batches.count("Num cmds"), 0U);
  bench.wait(2);
  bench.settle();
  // 18 batches are one full sequence, 4 for the set-up and 14 for headers, so the abandoned one
  // wrote nothing.
  EXPECT_EQ(batches.count("Num cmds"), 18U);
  // The clock stands one second past programming, so this ends one second before sampling resumes.
  bench.wait(SflowEventorSm::enablingDelay - 2);
  bench.settle();
  EXPECT_FALSE(resMgrConfig->enableSampling());
  bench.wait(2);
  bench.settle();
  EXPECT_TRUE(resMgrConfig->enableSampling());
  EXPECT_TRUE(published(0));
}

TEST_F(SflowEventor, AThresholdOrPortMapChangeAloneReprogramsNothing) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  // Capturing starts only after the first sequence, so that its batches are not counted.
  const TraceCapture batches("MivoCmdRing/8");
  bench.patch("hardware/sflowAccel/config: {datagramTransmissionThreshold: 8}");
  sm->handlePortMapVersion();
  program();
  EXPECT_EQ(batches.count("Num cmds"), 0U);
  EXPECT_TRUE(resMgrConfig->enableSampling());
  // The configured threshold is 8 by now, yet the builder keeps the 7 it was programmed with.
  EXPECT_EQ(builder(0).find("samples")->asUnsigned(255), 7U);
}

// Calls the header function directly, without a machine. 1025 is 0x401, so its low 10 bits leave 1
// and the header starts 80 01.
TEST(SflowDatagramHeader, TheFapAndItsPortFillTheirFields) {
  // Of FAP port 1025 the port header keeps the low 10 bits; FAP 5 puts 6 after the agent address.
  const std::vector<U8> header =
      SflowEventorSm::datagramHeader(1025, *Vorin::IpGenAddr::parse("10.1.1.1"), 7 * 192, FapId(5));
  ASSERT_EQ(header.size(), 64U);
  EXPECT_EQ(header[0], 0x80);
  EXPECT_EQ(header[1], 0x01);
  EXPECT_EQ(std::vector<U8>(header.begin() + 60, header.end()), (std::vector<U8>{0, 0, 0, 6}));
}

// After the change builders 1 and 3 are written for IPv6, while builder 0 must keep its earlier
// IPv4 header to the byte.
TEST_F(SflowEventor, AnIpv6AgentGetsItsOwnBuildersAndLeavesTheOthers) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  const Pelto::String v4Header = header(0);
  config->agentIpAddrIs(*Vorin::IpGenAddr::parse("2001:db8::1"));
  bench.settle();
  EXPECT_FALSE(resMgrConfig->enableSampling());
  program();
  EXPECT_EQ(header(0), v4Header);
  // IP lengths 1412 and 1496, checksums c457 and c403, UDP lengths 1392 and 1476, address type 2.
  const std::string tail =
      "00000005"
      "00000002"
      "20010db8000000000000000000000001"
      "00000001";
  // The longer address adds 12 bytes to both lengths, 1400 to 1412 and 1380 to 1392, and takes 12
  // off the checksum, c463 to c457.
  EXPECT_EQ(header(1), toIpv4 +
                           "45000584"
                           "00000000"
                           "4011c457"
                           "10000001"
                           "a1000011"
                           "138818c7"
                           "05700000" +
                           tail);
  EXPECT_EQ(header(3), toIpv4 +
                           "450005d8"
                           "00000000"
                           "4011c403"
                           "10000001"
                           "a1000011"
                           "138818c7"
                           "05c40000" +
                           tail);
  EXPECT_TRUE(published(0));
}

// Covers both threshold types. 1400 bytes are 7.3 samples of 192 and become 8, giving an IP length
// of 8 * 192 + 56 = 1592 (0x0638). At the limit, 10 samples of 204 bytes take 2040 bytes of queue;
// an eleventh would make 2244.
TEST_F(SflowEventor, TheThresholdSetsTheSamplesOfADatagram) {
  struct Case {
    U16 threshold;
    U8 type;
    U32 samples;
    const char* ipLength;          // builder 0's
    const char* expandedIpLength;  // builder 2's
  };
  // Bytes round up; more than 10 samples would not fit the queue.
  const Case cases[] = {{1400, 0, 8, "0638", "0698"}, {11, 1, 10, "07b8", "0830"}, {5000, 0, 10, "07b8", "0830"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    start(c.threshold, c.type);
    program();
    EXPECT_EQ(builder(0).find("samples")->asUnsigned(255), c.samples);
    EXPECT_EQ(builder(2).find("queueMaxSize")->asUnsigned(2047), c.samples * 204);
    EXPECT_EQ(header(0).substr(44, 4), c.ipLength);
    EXPECT_EQ(header(2).substr(44, 4), c.expandedIpLength);
    EXPECT_TRUE(published(0));
    // Each round removes its FAP and lets the machine finish before releasing it, so the next
    // start() adds the FAP anew.
    config->fapDel(FapId(0));
    program();
    EXPECT_FALSE(published(0));
    sm = nullptr;
  }
}

// With a threshold of 28 bytes the engine is still set up, as the header size of 64 shows, but the
// headers stay all zero. Sampling resumes all the same, and only publishing is withheld.
TEST_F(SflowEventor, AFapWithoutDatagramHeadersIsNotPublished) {
  start(28, 0);
  program();
  EXPECT_EQ(builder(0).find("size")->asUnsigned(127), 64U);
  EXPECT_EQ(header(0), std::string(128, '0'));
  EXPECT_EQ(header(2), std::string(128, '0'));
  EXPECT_TRUE(resMgrConfig->enableSampling());
  EXPECT_FALSE(published(0));
}

TEST_F(SflowEventor, AFapIsProgrammedOnceItsEventorPortIsComplete) {
  struct Case {
    const char* lacking;
    const char* mended;
    /// Without a new Eventor port, only the next port map tells the machine.
    bool portMapChange;
  };
  const Case cases[] = {
      {"sim/switch: {fap: {Fap0: {eventor: ''}}}", "sim/switch: {fap: {Fap0: {eventor: Ethernet8}}}", false},
      {"hardware/duve/system/status/duve: {coreMap: {264: null}}",
       "hardware/duve/system/status/duve: {coreMap: {264: {fapId: 0, core: 0}}}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lacking);
    bench.patch(c.lacking);
    start(7, SflowAccel::thresholdInSamples);
    program();
    EXPECT_FALSE(published(0));
    bench.patch(c.mended);
    if (c.portMapChange) {
      // The same call reprograms nothing for a FAP that is already programmed; here the FAP is
      // still waiting for its port, so it starts a sequence.
      sm->handlePortMapVersion();
    }
    program();
    EXPECT_TRUE(published(0));
    config->fapDel(FapId(0));
    program();
    sm = nullptr;
  }
}

// Rewriting the headers also pauses sampling, but for 5 seconds at most here. The timeout entries
// exist only during that pause and must be gone once sampling resumes.
TEST_F(SflowEventor, TheContextsTimeOutWhileTheHeadersAreWrittenAgain) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  sm->handleClock();
  bench.settle();
  EXPECT_FALSE(resMgrConfig->enableSampling());
  bench.expect(
      R"(sim/chip/Fap0/EventorTxContextQueueTimeout: {"0,0,0": {timeoutValue: 1}, "0,1,0": {timeoutValue: 1}})");
  bench.wait(5);
  bench.settle();
  EXPECT_TRUE(resMgrConfig->enableSampling());
  EXPECT_EQ(count("sim/chip/Fap0/EventorTxContextQueueTimeout"), 0U);
}

// Programs an IPv4 agent first and an IPv6 agent after it, so that all four builders hold a header
// and the capture shows both families.
TEST_F(SflowEventor, TsharkReadsTheFramesAsSflowDatagrams) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  // Builders 0 and 2 keep their IPv4 headers.
  config->agentIpAddrIs(*Vorin::IpGenAddr::parse("2001:db8::1"));
  program();

  const TemporaryDirectory directory;
  const auto output = tshark(directory.write("eventor.pcap", Sim::eventorCapture(bench)), sflowDatagramFields);
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output, sflowDatagramsOfBothFamilies);
}

// Turns each pair of hex digits into one byte, so "34040000" gives 34 04 00 00. Text that does not
// start with a hex digit makes stoul throw.
std::vector<U8> bytes(const std::string& hex) {
  std::vector<U8> result;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    result.push_back(static_cast<U8>(std::stoul(hex.substr(at, 2), nullptr, 16)));
  }
  return result;
}

// Two FAPs whose names sort against their ids, each with its Eventor port at FAP port 9.
class SflowEventorTwoFaps : public SflowEventor {
 protected:
  SflowEventorTwoFaps()
      : SflowEventor(
            "[{name: Spine, chip: BCM88690_B0, ports: 'L3Flood1,Ethernet1-8', eventor: Ethernet8},"
            " {name: Leaf, chip: BCM88690_B0, ports: 'L3Flood2,Ethernet9-16', eventor: Ethernet16}]") {}
};

// Checks the capture file byte by byte and then through tshark. Spine is FAP 0 and Leaf FAP 1, so
// name order and id order give different files.
TEST_F(SflowEventorTwoFaps, TheCaptureHoldsTheProgrammedBuildersOfEachFapInNameOrder) {
  const TemporaryDirectory directory;
  // No FAP's engine is programmed yet.
  EXPECT_EQ(Sim::eventorCapture(bench), std::string("\xd4\xc3\xb2\xa1\x02\x00\x04\x00"
                                                    "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                    "\xff\xff\x00\x00\x01\x00\x00\x00",
                                                    24));
  start(7, SflowAccel::thresholdInSamples);
  config->fapIs(FapId(1));
  program();
  // Moves the clock off a whole second, so that the microseconds of the records are not zero.
  bench.wait(0.25);

  // Leaf (FAP 1) first, then Spine; of each only IPv4's builders, 0 and 2, are written.
  const std::string capture = Sim::eventorCapture(bench);
  const std::vector<U8> file(capture.begin(), capture.end());
  // Drops the 2 bytes of port header and replaces the last field by FAP 1's number, 2. Then come
  // sequence number 1, uptime 0, 7 samples, and the first sample's type and length: 0xb8 is 184,
  // which with those 8 bytes makes 192.
  const std::vector<U8> leafStart = bytes(std::string(builder0Header).substr(4, 116) + "00000002" + "00000001" +
                                          "00000000" + "00000007" + "00000001" + "000000b8");
  // Each record: seconds and microseconds of the simulated time, then the length twice.
  const std::vector<U8> recordHeader = bytes(
      "34040000"
      "90d00300"
      "8a050000"
      "8a050000");
  // Records begin after the 24-byte file header. Their numbers are little-endian: 0x434 is 1076
  // seconds, 0x3d090 is 250000 microseconds and 0x58a is 62 + 12 + 1344 = 1418 bytes.
  std::size_t at = 24;
  // An assertion rather than an expectation, because the iterators below would run past the end of
  // a shorter file.
  ASSERT_GE(file.size(), at + recordHeader.size() + leafStart.size());
  EXPECT_EQ(std::vector<U8>(file.begin() + at, file.begin() + at + 16), recordHeader);
  EXPECT_EQ(std::vector<U8>(file.begin() + at + 16, file.begin() + at + 16 + leafStart.size()), leafStart);
  // 62 bytes of header, 12 of the sFlow header that the engine fills, and 7 samples of 192 or 204 bytes.
  EXPECT_EQ(file.size(), 24 + 4 * 16 + 2 * (62 + 12 + 7 * 192) + 2 * (62 + 12 + 7 * 204));

  const auto output = tshark(directory.write("eventor.pcap", capture),
                             "-T fields -E separator=, -e frame.time_epoch -e ip.len -e sflow_245.sub_agent_id");
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output,
            "1076.250000000,1400,2\n"
            "1076.250000000,1484,2\n"
            "1076.250000000,1400,1\n"
            "1076.250000000,1484,1\n");
}

class SflowEventorMixed : public SflowEventor {
 protected:
  SflowEventorMixed()
      : SflowEventor("[{name: Fap0, chip: BCM88870_A0, ports: 'L3Flood1,Ethernet1-8', eventor: Ethernet8}]") {}
};

// The sequence runs to its end and sampling resumes, but the FAP must not be reported as ready.
TEST_F(SflowEventorMixed, AChipThatNoEventorWriteReachesIsNotPublished) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  EXPECT_TRUE(resMgrConfig->enableSampling());
  EXPECT_FALSE(published(0));
}

// A Jericho3 chip's engine is programmed while accelerated sFlow runs on that family; it has no dummy pattern.
class SflowEventorJericho3 : public SflowEventor, public testing::WithParamInterface<bool> {
 protected:
  // GetParam is static and its value is set before the fixture is created, so it can be read while
  // the first base class is still being constructed.
  SflowEventorJericho3()
      : SflowEventor("[{name: Fap0, chip: BCM88860_A0, ports: 'L3Flood1,Ethernet1-8', eventor: Ethernet8}]",
                     Qel::format("sim/process: {{toggle: {{Jericho3FppSflowAccel: {}}}}}", GetParam())) {}
};

// With the toggle off, the first two table checks ask only that the count differs from the full
// one, 16 queue sizes for 16 builders and one enable entry.
TEST_P(SflowEventorJericho3, TheToggleDecidesWhetherTheEngineIsProgrammed) {
  start(7, SflowAccel::thresholdInSamples);
  program();
  EXPECT_EQ(published(0), GetParam());
  EXPECT_EQ(count("sim/chip/Fap0/EventorTxContextQueueMaxSize") == 16, GetParam());
  EXPECT_EQ(count("sim/chip/Fap0/EventorRxiEnable") == 1, GetParam());
  EXPECT_EQ(count("sim/chip/Fap0/EventorTxEngDummyPattern"), 0U);
}

INSTANTIATE_TEST_SUITE_P(Toggle, SflowEventorJericho3, testing::Bool());

}  // namespace
}  // namespace Hardware::Duve::Mivo
