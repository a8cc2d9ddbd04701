/*
 * Checks how sFlow and tunnel requests, written to an egress-resource client, become entries of
 * the switch's resource table and how each entry's outlif comes back as the answer. A test writes
 * or withdraws requests through `client`; start() builds two requesters over the same table and
 * configuration, and each publishes into a status object of its own. Requests live in the
 * configuration and not in the requesters, so a test may change them before a start or while no
 * requester exists. The restart case depends on this.
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelErrmResourceReqSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/entities/DuveStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// The two requesters against the switch's resource table; Ethernet8 and L3Flood1 are FAP 0's, Ethernet9 FAP 200's.
class ErrmResourceReqSmTest : public testing::Test {
 protected:
  /// Hexadecimal content, written in groups of bytes.
  static std::string bytes(std::initializer_list<const char*> groups) {
    std::string text;
    for (const char* group : groups) {
      text.append(group);
    }
    return text;
  }

  ErrmResourceReqSmTest() {
    smcd->intfIdToFapPortIs(Vorin::IntfId("Ethernet8"), PortMap{FapId(0), FapPortId(9), LocalCoreId(0)});
    smcd->intfIdToFapPortIs(Vorin::IntfId("L3Flood1"), PortMap{FapId(0), FapPortId(1), LocalCoreId(0)});
    smcd->intfIdToFapPortIs(Vorin::IntfId("Ethernet9"), PortMap{FapId(200), FapPortId(1), LocalCoreId(0)});
  }

  /// Starts both requesters as a new process does.
  void start() {
    // Assigning to the pointers would build the new requesters before letting go of the old ones.
    // A test that restarts therefore resets both first, or two generations would share the table
    // for a moment.
    table = Asic::OrderedTableInterface::get("AsicResourceMgrDuve");
    sflow = std::make_shared<SflowAccelErrmResourceReqSm>(smcd, table, eedbConfig, sflowStatus);
    tunnel = std::make_shared<TunnelErrmResourceReqSm>(smcd, table, eedbConfig, tunnelStatus);
    sw.wait(0);
  }

  static SflowAttrKey sflowKey(const char* intf, SflowMode mode = sflowModeFlowSample, U8 eventorId = 0) {
    // The mode, interface and Eventor id are parameters because changing one of them is enough to
    // make a different request. The agent address and VLAN 666 belong to the key too, yet neither
    // shows up in the entry content expected below.
    return {.mode = mode,
            .agentIp = *Vorin::IpGenAddr::parse("10.1.1.1"),
            .intf = Vorin::IntfId(intf),
            .vlanId = Bridging::VlanId(666),
            .flags = 1,
            .eventorId = eventorId};
  }
  void request(const SflowAttrKey& key, bool on = true) {
    // Both arms of the conditional need type void, so the cast drops whatever the delete returns.
    on ? client->sflowOutlifRequestIs(key) : (void)client->sflowOutlifRequestDel(key);
    sw.wait(0);
  }

  // Members are built in this order and destroyed in reverse: the switch comes first because the
  // initialisers below take entities from it, and the requesters come last so that they go before
  // the objects they were given.
  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  Pelto::Ptr<EedbConfig> eedbConfig = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo");
  Pelto::Ptr<L3EgressResource::ClientConfig> client = eedbConfig->clientIs("sflowAccel");
  Pelto::Ptr<L3EgressResource::ClientStatus> sflowStatus =
      std::make_shared<L3EgressResource::ClientStatus>("sflowAccel");
  // A separate object from sflowStatus although it carries the same name, so tunnel answers can be
  // counted on their own.
  Pelto::Ptr<L3EgressResource::ClientStatus> tunnelStatus =
      std::make_shared<L3EgressResource::ClientStatus>("sflowAccel");
  Pelto::Ptr<Asic::OrderedTableInterface> table;
  Pelto::Ptr<SflowAccelErrmResourceReqSm> sflow;
  Pelto::Ptr<TunnelErrmResourceReqSm> tunnel;
};

TEST_F(ErrmResourceReqSmTest, PlacesEachRequestAsAnEntryOfTheTable) {
  // Asked for before any requester exists, so the answer shows that a requester also serves the
  // requests it finds when it starts.
  request(sflowKey("Ethernet8", sflowModeExpandedFlowSample, 2));
  start();
  EXPECT_EQ(sflowStatus->sflowOutlif(sflowKey("Ethernet8", sflowModeExpandedFlowSample, 2)), 0x30000U);
  // Type 8; 0x009000C4, 0x00800001, 0, the mode-2 format 1 whatever the mode, the Eventor bytes 01 02 01 and id 2.
  const std::string sflowContent =
      bytes({"08000000", "c4009000", "01008000", "00000000", "01000000", "0102010200000000", "0000000000000000"});
  // The words are written low byte first, which turns 0x009000C4 into c4009000. The last number in
  // the entry's name is the request id, 0 for the first request.
  sw.expect(R"(
    sim/resourceTable:
      entry:
        "appIdDuveMivoSflow,2048,0": {fapMask: "0", outlif: 0x30000, version: 1, content: )" +
            sflowContent + "}");

  client->tunnelOutlifRequestIs({.dstIp = *Vorin::IpGenAddr::parse("10.0.0.8"),
                                 .srcIp = *Vorin::IpGenAddr::parse("10.1.1.1"),
                                 .nexthopEthAddr = *Vorin::EthAddr::parse("02:11:22:33:44:55"),
                                 .intf = Vorin::IntfId("L3Flood1"),
                                 .vlanId = Bridging::VlanId(120),
                                 .ahsUdpSession = 1,
                                 .sessionTag = 0x41,
                                 .ipProtocol = 0x11});
  sw.wait(0);
  EXPECT_EQ(tunnelStatus->tunnelOutlif.size(), 1U);
  const std::string intf = Qel::format("{:016x}", Vorin::IntfId("L3Flood1").intfId());
  std::string intfBytes;
  // Turns the 16 hex digits around byte by byte, from byte 7 at digits 14 and 15 down to byte 0,
  // so an id of 0x12 would become 1200000000000000. The counter is signed because the loop ends by
  // passing below 0.
  for (int byte = 7; byte >= 0; --byte) {
    intfBytes += intf.substr(static_cast<std::size_t>(byte) * 2, 2);
  }
  // Type 7; the two addresses in network order; 0x41, the session and VLAN 120; 0x11; the MAC; the interface.
  const std::string tunnelContent =
      bytes({"07000000", "0a000008", "0a010101", "78000141", "11000000", "5544332211020000", intfBytes.c_str()});
  // Ids are counted per requester but outlifs come from one sequence: this is the tunnel
  // requester's id 0, yet its outlif is 0x30001, since the sFlow entry holds 0x30000. VLAN 120 is
  // the 78 that opens the word 78000141.
  sw.expect(R"(sim/resourceTable: {entry: {"appIdDuveMivoTunnel,1793,0": {outlif: 0x30001, content: )" + tunnelContent +
            "}}}");
}

TEST_F(ErrmResourceReqSmTest, ARemovedRequestGivesItsEntryAndItsAnswerBack) {
  start();
  request(sflowKey("Ethernet8"));
  // Zero is a real id, the first one given out, and not a mark for none.
  EXPECT_EQ(sflow->requestId(sflowKey("Ethernet8")), 0U);
  request(sflowKey("Ethernet8"), false);
  EXPECT_FALSE(sflowStatus->sflowOutlifHas(sflowKey("Ethernet8")));
  EXPECT_FALSE(sflow->requestId(sflowKey("Ethernet8")));
  sw.expect(R"(sim/resourceTable: {entry: {"appIdDuveMivoSflow,2048,0": null}})");

  // Asked again, it gets the same outlif, and its requester hears of it.
  std::vector<U32> heard;
  // Watches only after the removal, so the single value expected below also proves that the new
  // answer is announced exactly once. It is declared after `heard`, which its callback writes to,
  // and is therefore destroyed first.
  Qel::Reactor listener;
  listener.watch(sflowStatus->sflowOutlif,
                 [&](const SflowAttrKey& key) { heard.push_back(sflowStatus->sflowOutlif(key)); });
  request(sflowKey("Ethernet8"));
  EXPECT_EQ(heard, std::vector<U32>{0x30000});
}

TEST_F(ErrmResourceReqSmTest, ARequestWithoutIdOrFapOrPlaceGetsNoAnswer) {
  start();
  // A FAP that the accelerator cannot number takes no id.
  request(sflowKey("Ethernet9"));
  EXPECT_FALSE(sflow->requestId(sflowKey("Ethernet9")));
  EXPECT_TRUE(sflowStatus->sflowOutlif.empty());

  // A refused entry publishes nothing.
  sw.patch("sim/resourceTable: {fail: true}");
  request(sflowKey("Ethernet8"));
  EXPECT_TRUE(sflowStatus->sflowOutlif.empty());
  // Withdrawn while the table still refuses, so the count below starts without this key. The
  // request for Ethernet9 stays in the configuration, but it holds no id and takes nothing from
  // the thirty-two.
  request(sflowKey("Ethernet8"), false);
  sw.patch("sim/resourceTable: {fail: false}");

  // Thirty-two ids; the thirty-third key waits for good.
  for (U8 id = 0; id < 33; ++id) {
    request(sflowKey("Ethernet8", sflowModeFlowSample, id));
  }
  EXPECT_EQ(sflowStatus->sflowOutlif.size(), 32U);
  // Frees an id while key 32 is still asked for. The release does not make the requester try the
  // refused key again, so it stays without id and answer.
  request(sflowKey("Ethernet8", sflowModeFlowSample, 0), false);
  EXPECT_FALSE(sflow->requestId(sflowKey("Ethernet8", sflowModeFlowSample, 32)));
  EXPECT_FALSE(sflowStatus->sflowOutlifHas(sflowKey("Ethernet8", sflowModeFlowSample, 32)));
}

TEST_F(ErrmResourceReqSmTest, ANewProcessTakesOverTheEntriesItKeepsAndReleasesTheOthers) {
  start();
  // Asked out of the keys' order: Eventor id 1 holds id 0 and the first outlif, Eventor id 0 id 2.
  request(sflowKey("Ethernet8", sflowModeFlowSample, 1));
  request(sflowKey("Ethernet8", sflowModeFlowSample, 2));
  request(sflowKey("Ethernet8"));
  sflow.reset();
  tunnel.reset();
  // No requester is running to see this withdrawal, so the entry with id 1 stays in the table with
  // no request behind it.
  request(sflowKey("Ethernet8", sflowModeFlowSample, 2), false);
  start();
  // Numbering afresh in key order would give Eventor id 0 the id 0. Finding 0 and 2 here shows
  // that the ids are read back from the entries already in the table.
  EXPECT_EQ(sflow->requestId(sflowKey("Ethernet8", sflowModeFlowSample, 1)), 0U);
  EXPECT_EQ(sflow->requestId(sflowKey("Ethernet8")), 2U);
  EXPECT_EQ(sflowStatus->sflowOutlif(sflowKey("Ethernet8", sflowModeFlowSample, 1)), 0x30000U);
  EXPECT_EQ(sflowStatus->sflowOutlif(sflowKey("Ethernet8")), 0x30002U);
  // The entry that nothing took over goes back once both requesters have started.
  sw.expect(R"(sim/resourceTable: {entry: {"appIdDuveMivoSflow,2048,1": {outlif: 0x30001}}})");
  // The test makes this call itself, once both requesters have had their chance to claim entries.
  // Until then the leftover entry is still present, as the check above shows.
  table->reconcileComplete();
  sw.wait(0);
  EXPECT_FALSE(sflowStatus->sflowOutlifHas(sflowKey("Ethernet8", sflowModeFlowSample, 2)));
  // The gap at id 1 is not closed: the entry with id 2 keeps both its place and its outlif.
  sw.expect(R"(
    sim/resourceTable:
      entry:
        "appIdDuveMivoSflow,2048,0": {outlif: 0x30000}
        "appIdDuveMivoSflow,2048,1": null
        "appIdDuveMivoSflow,2048,2": {outlif: 0x30002})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
