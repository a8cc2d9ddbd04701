/*
 * Tests two services of a simulated switch from outside, by patching their input records and
 * waiting for the answers: the multicast service, which turns clients' requests into groups, and
 * the one that gives tap destinations an outlif. Knobs under sim/ hold, fail or limit the
 * simulated hardware, so that the tests can reach the states in between.
 */
#include "platform/entities/MulticastGroup.h"
#include "platform/framework/ReactorPerEntry.h"
#include "tests/support/Fixtures.h"

namespace {

class TapPeersTest : public testing::Test {
 protected:
  // The changes are a patch: fields left out keep their values, and a null deletes the request.
  void request(const std::string& client, const std::string& changes) {
    sw.patch("hardware/duve/mcastGroup/config/" + client + "/ClientConfig: {request: " + changes + "}");
  }
  void expectResponses(const std::string& responses) {
    sw.expect("hardware/duve/mcastGroup/status: {response: " + responses + "}");
  }

  TestSwitch sw{"[]"};
};

TEST_F(TapPeersTest, TheMulticastServiceProgramsARequestWhenItsIdChanges) {
  request("DuveMivoTapAgg", R"({"19,5": {portVlan: ["Ethernet2,4096"], requestId: 3}})");
  request("DuveMivoMirroring", R"({"22,5": {requestId: 1}})");
  expectResponses(
      R"({"19,5": {success: true, multicastId: 1, requestId: 3, responseId: 1}, "22,5": {multicastId: 2}})");

  // The members change but requestId stays 3, so the group must keep Ethernet2.
  request("DuveMivoTapAgg", R"({"19,5": {portVlan: ["Ethernet3,4096"]}})");
  sw.expect("sim/multicast: {group: {1: {kind: 19, index: 5, member: [{intf: Ethernet2, vlan: 4096}]}}}");

  // Deleted and made again, under the same request id.
  sw.patch("sim/multicast: {hold: true}");
  // While the hardware is held, the service must tell the new request from the old one although
  // both carry id 3: responseId moves to 2 and Ethernet4 is programmed.
  request("DuveMivoTapAgg", R"({"19,5": null})");
  request("DuveMivoTapAgg", R"({"19,5": {portVlan: ["Ethernet4,4096"], requestId: 3}})");
  sw.patch("sim/multicast: {hold: false}");
  expectResponses(R"({"19,5": {multicastId: 1, responseId: 2}})");
  sw.expect("sim/multicast: {group: {1: {member: [{intf: Ethernet4, vlan: 4096}]}}}");

  request("DuveMivoTapAgg", R"({"19,5": null})");
  expectResponses(R"({"19,5": null})");
  sw.expect("sim/multicast: {group: {1: null, 2: {kind: 22}}}");
}

TEST_F(TapPeersTest, TheMulticastServiceNeverShowsSuccessWithoutAGroup) {
  using Multicast::Group::Response;
  const auto status = sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status");
  Qel::Reactor observer;
  // Runs at each change of either attribute, so the order of writes counts too: the id must be set
  // before success turns true, and success cleared before the id becomes 0xFFFF, which is 65535.
  const auto check = [&](const Multicast::Group::GroupKey& key) {
    EXPECT_FALSE(status->response(key)->success() && status->response(key)->multicastId() == 0xFFFF);
  };
  observer.watchEntries(status->response, check, &Response::success, &Response::multicastId);

  sw.patch("sim/multicast: {capacity: 1}");
  request("DuveMivoTapAgg", R"({"19,1": {requestId: 1}, "19,2": {requestId: 1}})");
  expectResponses(R"({"19,1": {success: true}, "19,2": {success: false, multicastId: 65535, responseId: 1}})");

  sw.patch("sim/multicast: {fail: true}");
  request("DuveMivoTapAgg", R"({"19,1": {requestId: 2}})");
  expectResponses(R"({"19,1": {success: false, multicastId: 65535}})");

  // Refused requests are answered again, in key order, once room is made; the second still finds none.
  sw.patch("sim/multicast: {fail: false}");
  expectResponses(R"({"19,1": {success: true, multicastId: 1, requestId: 2}, "19,2": {success: false}})");
  request("DuveMivoTapAgg", R"({"19,2": {requestId: 2}})");
  expectResponses(R"({"19,2": {success: false, multicastId: 65535, requestId: 2}})");

  // Lifting the limit is enough for 19,2 to be answered, with no new request.
  sw.patch("sim/multicast: {capacity: null}");
  expectResponses(R"({"19,2": {success: true, multicastId: 2, requestId: 2}})");
}

// Room goes by the order in which the destinations are made, not by number: 7 and 3 take 4096 and
// 4097, and 4 waits until 7 leaves, then gets the freed 4096.
TEST_F(TapPeersTest, AGroupHasAnOutlifWhileItHasARecordAndThereIsRoom) {
  sw.play(R"(
    - patch: {sim/outlif: {capacity: 2}, hardware/duve/mivo: {destination: {7: {}, 3: {}, 4: {}}}}
    - expect: {hardware/duve/tunnel/tapagg: {groupIdOutlifMap: {7: {outlif: 4096}, 3: {outlif: 4097}, 4: null}}}
    - patch: {hardware/duve/mivo: {destination: {7: null}}}
    - expect: {hardware/duve/tunnel/tapagg: {groupIdOutlifMap: {7: null, 4: {groupId: 4, outlif: 4096}}}})");
}

}  // namespace
