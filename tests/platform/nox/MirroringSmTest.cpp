/*
 * Drives the mirroring state machine with configuration patches and compares the exact sequence of
 * hardware calls it makes. A recording helper stands in for the platform and can be told to refuse
 * a create, a source or an ACL; the machine's congestion event goes into the same log. A case
 * patches the configuration, starts the machine, and then looks at the log after each change,
 * which also empties it. Configuration patched before the start is what the machine finds when it
 * comes up, and later patches test single changes.
 */
#include "platform/nox/MirroringSm.h"
#include "tests/support/Fixtures.h"

namespace Nox {
namespace {

using Lines = std::vector<std::string>;
using Vorin::IntfId;

/// Writes down each hook as it is called, and answers what it is told to.
class RecordingHelper : public MirroringSmHelper {
 public:
  // Parameters without a name are left out of the log, so the cases do not pin them down.
  bool createMirror(const Pelto::String& session, int globalId, int, IntfId destIntf, bool) override {
    return record(fmt::format("create {} {} {}", session, globalId, destIntf.stringValue()), createAnswer);
  }
  // The ports are joined into one line, as a mirror with several targets is removed by a single
  // call. Removals always answer true; refusals are tried on the adding side.
  bool removeMirror(const Pelto::String& session, int, int, const NoxPortList& ports) override {
    std::string names;
    for (const IntfId port : ports) {
      names += " " + port.stringValue();
    }
    return record(fmt::format("remove {}{}", session, names), true);
  }
  // The tunnel id is written in hex, so id 7 appears as 0x7.
  bool createGreTunnelMirror(const Pelto::String& session, int, int, IntfId dstIntf, NoxTunnelId tunnelId,
                             const GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&, bool) override {
    return record(fmt::format("createGre {} {} {:#x}", session, dstIntf.stringValue(), tunnelId), createAnswer);
  }
  bool updateGreTunnelMirror(const Pelto::String& session, int, int, IntfId, NoxTunnelId tunnelId,
                             const GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&, bool) override {
    return record(fmt::format("updateGre {} {:#x}", session, tunnelId), true);
  }
  bool removeGreTunnelMirror(const Pelto::String& session, int, int, IntfId destIntf) override {
    return record(fmt::format("removeGre {} {}", session, destIntf.stringValue()), true);
  }
  // The direction is logged as its number. As the cases show, 1 goes with the ingress ACL call, 2
  // with the egress one and 0 with both.
  bool addSourceToHardware(const Pelto::String& session, int, int, IntfId srcIntf,
                           Mirroring::Direction direction) override {
    return record(fmt::format("addSource {} {} {}", session, srcIntf.stringValue(), static_cast<int>(direction)),
                  sourceAnswer);
  }
  void removeSourceFromHardware(const Pelto::String& session, int, int, IntfId srcIntf, Mirroring::Direction,
                                bool) override {
    record(fmt::format("removeSource {} {}", session, srcIntf.stringValue()), true);
  }
  bool addHwSrcAcl(const Pelto::String& session, int, int, IntfId srcIntf, const Pelto::String& aclName,
                   const Pelto::Ptr<const Acl::AclConfig>&, U8) override {
    return record(fmt::format("addAcl {} {} {}", session, srcIntf.stringValue(), aclName), aclAnswer);
  }
  bool addHwSrcEgressAcl(const Pelto::String& session, int, int, IntfId srcIntf, const Pelto::String& aclName,
                         const Pelto::Ptr<const Acl::AclConfig>&, U8) override {
    return record(fmt::format("addEgressAcl {} {} {}", session, srcIntf.stringValue(), aclName), aclAnswer);
  }
  void removeHwSrcAcl(const Pelto::String& session, int, int, IntfId srcIntf, const Pelto::String& aclName,
                      U8) override {
    record(fmt::format("removeAcl {} {} {}", session, srcIntf.stringValue(), aclName), true);
  }
  void removeHwSrcEgressAcl(const Pelto::String& session, int, int, IntfId srcIntf, const Pelto::String& aclName,
                            U8) override {
    record(fmt::format("removeEgressAcl {} {} {}", session, srcIntf.stringValue(), aclName), true);
  }
  void setMirrorTruncation(const Pelto::String& session, int, int, bool truncate, Mirroring::TruncationSize) override {
    record(fmt::format("truncate {} {}", session, truncate), true);
  }
  void setRxSampleRate(const Pelto::String& session, U32 rate, int) override {
    record(fmt::format("rate {} {}", session, rate), true);
  }
  void setMirrorHeaderRemoval(const Pelto::String& session, int, int, Mirroring::HeaderRemovalSize size) override {
    record(fmt::format("headerRemoval {} {}", session, size), true);
  }
  bool addTargetToHardware(const Pelto::String& session, int, int, IntfId intf, bool) override {
    return record(fmt::format("addTarget {} {}", session, intf.stringValue()), true);
  }
  void removeTargetFromHardware(const Pelto::String& session, int, int, IntfId intf, bool) override {
    record(fmt::format("removeTarget {} {}", session, intf.stringValue()), true);
  }

  /// What was called since the last look, without the settings and targets, which come with each create and removal.
  Lines calls(bool withSettings = false) {
    Lines result;
    // The exchange empties the log whether or not a line is returned, so settings that are
    // filtered out here do not turn up in a later look.
    for (const std::string& call : std::exchange(calls_, {})) {
      const bool setting = call.starts_with("truncate") || call.starts_with("rate") || call.starts_with("header") ||
                           call.starts_with("addTarget") || call.starts_with("removeTarget");
      if (withSettings || !setting) {
        result.push_back(call);
      }
    }
    return result;
  }

  // The call is logged before the answer is given, so a refused attempt is visible too.
  bool record(std::string call, bool answer) {
    calls_.push_back(std::move(call));
    return answer;
  }

  // Set by a case before the change that should be refused. An answer holds until it is set again,
  // which lets a case see the retry of a refused call.
  bool createAnswer = true;
  bool sourceAnswer = true;
  bool aclAnswer = true;

 private:
  Lines calls_;
};

/// Writes down the machine's own congestion event among the helper's calls.
class RecordingMachine : public MirroringSm {
 public:
  RecordingMachine(Inputs inputs, Pelto::Ptr<RecordingHelper> helper)
      : MirroringSm(std::move(inputs)), helper_(std::move(helper)) {}

 protected:
  // Not reached while the base class is being constructed, when the helper is not yet set.
  void handleCongestionMonitor(const Pelto::String& session) override {
    helper_->record(fmt::format("congestion {}", session), true);
  }

 private:
  const Pelto::Ptr<RecordingHelper> helper_;
};

class MirroringSmTest : public testing::Test {
 protected:
  // The session limit is set before the machine is made, the free ids from 0 up to the limit are
  // queued next, and the machine is released last, so that it finds the limit, the ids and the
  // configuration complete.
  void start(U16 sessions = 16) {
    sw.entity<Mirroring::HwCapability>("mirroring/hwcapability")->maxSessionsIs(sessions);
    machine = std::make_shared<RecordingMachine>(
        MirroringSm::Inputs{
            .commonData = commonData,
            .mirroringConfig = sw.entity<Mirroring::Config>("mirroring/hwconfig"),
            .mirroringHwCapability = sw.entity<Mirroring::HwCapability>("mirroring/hwcapability"),
            .greTunnelStatus = sw.entity<MirroringGreTunnelStatus>("hardware/duve/mirroringGreTunnel/status"),
            .platformHelper = helper},
        helper);
    for (U8 id = 0; id < sessions; ++id) {
      commonData->freeMirrorSessionEnq(id);
    }
    machine->initializedIs(true);
  }
  // A patch changes what it names and leaves the rest, and null deletes a session. The cases look
  // at the log straight after it, whereas a direct write to the common data is followed by a wait
  // that lets the loop run.
  void hwconfig(const std::string& sessions) { sw.patch("mirroring/hwconfig: {session: " + sessions + "}"); }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]"};
  Pelto::Ptr<NoxCommonSmData> commonData = std::make_shared<NoxCommonSmData>();
  Pelto::Ptr<RecordingHelper> helper = std::make_shared<RecordingHelper>();
  // Declared last and so destroyed first, while the switch, the common data and the helper are
  // still there.
  Pelto::Ptr<MirroringSm> machine;
};

TEST_F(MirroringSmTest, CreatesThenSetsThenAddsSourcesAndUndoesInReverse) {
  hwconfig(
      "{s: {id: 3, targetIntf: [Ethernet2, Ethernet5], rxSampleRate: 7,"
      " srcIntf: {Ethernet1: {direction: 1, aclName: A}, Ethernet3: {direction: 2}}}}");
  start();
  // The create takes the first target, and then both targets are added one by one. Sources come
  // after the settings, in port order, with an ACL straight after its port.
  EXPECT_EQ(helper->calls(true), (Lines{"create s 3 Ethernet2", "addTarget s Ethernet2", "addTarget s Ethernet5",
                                        "truncate s false", "rate s 7", "headerRemoval s 0", "addSource s Ethernet1 1",
                                        "addAcl s Ethernet1 A", "addSource s Ethernet3 2"}));
  // The session has taken its configured id out of the free pool; the removal below puts it back.
  EXPECT_FALSE(commonData->freeMirrorSessionHas(3));

  hwconfig("{s: {rxSampleRate: 9}}");
  // A changed setting is sent alone, without creating the mirror again or touching its sources.
  EXPECT_EQ(helper->calls(true), (Lines{"rate s 9"}));

  hwconfig("{s: null}");
  // Sources go in reverse port order, an ACL before its port, then the targets in reverse, and the
  // mirror itself last, with all of its ports in one call.
  EXPECT_EQ(helper->calls(true),
            (Lines{"removeSource s Ethernet3", "removeAcl s Ethernet1 A", "removeSource s Ethernet1",
                   "removeTarget s Ethernet5", "removeTarget s Ethernet2", "remove s Ethernet2 Ethernet5"}));
  EXPECT_TRUE(commonData->freeMirrorSessionHas(3));
}

TEST_F(MirroringSmTest, TriesAgainWhatWasRefused) {
  helper->createAnswer = false;
  hwconfig("{s: {id: 0, targetIntf: [Ethernet2], srcIntf: {Ethernet1: {direction: 1}}}}");
  start();
  EXPECT_EQ(helper->calls(), (Lines{"create s 0 Ethernet2"}));
  // Asking for a new evaluation has the refused create tried again once the loop has run. It is
  // refused again, and no source is added to a mirror that does not exist.
  machine->revaluate(IntfId());
  sw.wait(0);
  EXPECT_EQ(helper->calls(), (Lines{"create s 0 Ethernet2"}));

  helper->createAnswer = true;
  helper->sourceAnswer = false;
  // Truncation has nothing to do with the refusal, but a change of the session is enough to try
  // the create again. This time it succeeds, and the source is refused instead.
  hwconfig("{s: {truncate: true}}");
  EXPECT_EQ(helper->calls(), (Lines{"create s 0 Ethernet2", "addSource s Ethernet1 1"}));
  // A change of another source tries the refused one again, and the new one.
  helper->sourceAnswer = true;
  hwconfig("{s: {srcIntf: {Ethernet4: {direction: 1}}}}");
  EXPECT_EQ(helper->calls(), (Lines{"addSource s Ethernet1 1", "addSource s Ethernet4 1"}));
  // What was never added is not removed.
  helper->sourceAnswer = false;
  hwconfig("{s: {srcIntf: {Ethernet6: {direction: 1}}}}");
  // The add was refused, so the log holds that attempt and no removal.
  hwconfig("{s: {srcIntf: {Ethernet6: null}}}");
  EXPECT_EQ(helper->calls(), (Lines{"addSource s Ethernet6 1"}));

  // What was added and is refused when added again keeps what it held: the port's own source goes, which has its
  // LAG's source added again, and the LAG's going still reaches the helper.
  helper->sourceAnswer = true;
  // Ethernet7 becomes a source twice over: by itself for direction 2 with an ACL, and as the
  // member of the LAG for direction 0.
  commonData->lagToPortIs(IntfId("Port-Channel2"))->port.assign({IntfId("Ethernet7")});
  hwconfig("{s: {srcIntf: {Ethernet7: {direction: 2, aclName: A}, Port-Channel2: {direction: 0}}}}");
  // Drops what the set-up logged, so that the next look starts from the removal.
  helper->calls();
  helper->sourceAnswer = false;
  hwconfig("{s: {srcIntf: {Ethernet7: null}}}");
  // The port's own ACL and source go first. The add for the LAG's direction 0 is then refused, but
  // the port still counts as held, and so the next step removes it.
  EXPECT_EQ(helper->calls(),
            (Lines{"removeEgressAcl s Ethernet7 A", "removeSource s Ethernet7", "addSource s Ethernet7 0"}));
  hwconfig("{s: {srcIntf: {Port-Channel2: null}}}");
  EXPECT_EQ(helper->calls(), (Lines{"removeSource s Ethernet7"}));
}

// An ACL narrows its port once the port is added, in each direction that the source has, and goes before the port.
TEST_F(MirroringSmTest, AnAclComesAfterItsPortAndGoesBeforeIt) {
  // Direction 0 covers both sides, so the one ACL is added twice, for ingress and then for egress.
  hwconfig("{s: {id: 0, targetIntf: [Ethernet2], srcIntf: {Ethernet1: {direction: 0, aclName: A}}}}");
  start();
  EXPECT_EQ(helper->calls(), (Lines{"create s 0 Ethernet2", "addSource s Ethernet1 0", "addAcl s Ethernet1 A",
                                    "addEgressAcl s Ethernet1 A"}));

  // A refused ACL is tried again, its port with it, as a refused port is.
  helper->aclAnswer = false;
  hwconfig("{s: {srcIntf: {Ethernet3: {direction: 2, aclName: B}}}}");
  EXPECT_EQ(helper->calls(), (Lines{"addSource s Ethernet3 2", "addEgressAcl s Ethernet3 B"}));
  helper->aclAnswer = true;
  hwconfig("{s: {truncate: true}}");
  // Ethernet1 and its ACLs had been accepted and are not sent again; the retry is for the refused
  // pair.
  EXPECT_EQ(helper->calls(), (Lines{"addSource s Ethernet3 2", "addEgressAcl s Ethernet3 B"}));

  hwconfig("{s: null}");
  // Ports go in reverse, but the two ACLs of Ethernet1 keep their order, ingress before egress.
  EXPECT_EQ(helper->calls(),
            (Lines{"removeEgressAcl s Ethernet3 B", "removeSource s Ethernet3", "removeAcl s Ethernet1 A",
                   "removeEgressAcl s Ethernet1 A", "removeSource s Ethernet1", "remove s Ethernet2"}));
}

// Congestion monitoring is the resource manager's by the flag alone, as a start gives it to every session with the
// flag: on the way in, at each change, at a new id, which its resources carry, and on the way out.
TEST_F(MirroringSmTest, CongestionMonitoringFollowsTheFlagOfEverySession) {
  hwconfig("{c: {id: 1, targetIntf: [Ethernet2], congestionMonitor: true}}");
  start();
  EXPECT_EQ(helper->calls(), (Lines{"create c 1 Ethernet2", "congestion c"}));
  hwconfig("{c: {congestionMonitor: false}}");
  hwconfig("{c: {congestionMonitor: true}}");
  // One event for each flip of the flag, and no call to the mirror itself.
  EXPECT_EQ(helper->calls(), (Lines{"congestion c", "congestion c"}));
  hwconfig("{c: null}");
  // The event comes after the removal here, as it came after the create on the way in.
  EXPECT_EQ(helper->calls(), (Lines{"remove c Ethernet2", "congestion c"}));

  // A session that the hardware refused, or that has no destination, monitors congestion all the same.
  helper->createAnswer = false;
  hwconfig("{d: {id: 2, targetIntf: [Ethernet2], congestionMonitor: true}}");
  // The change of the flag also has the refused create tried again, which is why the create shows
  // twice.
  hwconfig("{d: {congestionMonitor: false}}");
  EXPECT_EQ(helper->calls(), (Lines{"create d 2 Ethernet2", "congestion d", "create d 2 Ethernet2", "congestion d"}));
  // Nothing is left to undo: no mirror was ever made, and the flag was already off.
  hwconfig("{d: null}");
  EXPECT_EQ(helper->calls(), Lines{});
  hwconfig("{e: {id: 3, congestionMonitor: true}}");
  hwconfig("{e: {id: 4}}");
  // A change of something else is no congestion event. The two that are logged come from the
  // session's arrival and from its new id.
  hwconfig("{e: {truncate: true}}");
  EXPECT_EQ(helper->calls(), (Lines{"congestion e", "congestion e"}));
  // The flag is still on, so its going is an event although the session never had a destination.
  hwconfig("{e: null}");
  EXPECT_EQ(helper->calls(), (Lines{"congestion e"}));
}

TEST_F(MirroringSmTest, ALagStandsForItsFirstMemberAndItsSourceMembersComeAndGoAlone) {
  commonData->lagToPortIs(IntfId("Port-Channel1"))->port.assign({IntfId("Ethernet3"), IntfId("Ethernet4")});
  commonData->lagToPortIs(IntfId("Port-Channel2"))->port.assign({IntfId("Ethernet6"), IntfId("Ethernet7")});
  // As a destination the LAG is replaced by Ethernet3, its first member; as a source it is spread
  // over all its members.
  hwconfig("{s: {id: 0, targetIntf: [Port-Channel1], srcIntf: {Port-Channel2: {direction: 0}}}}");
  start();
  EXPECT_EQ(helper->calls(), (Lines{"create s 0 Ethernet3", "addSource s Ethernet6 0", "addSource s Ethernet7 0"}));

  commonData->lagToPort(IntfId("Port-Channel2"))->portDel(IntfId("Ethernet6"));
  commonData->lagToPort(IntfId("Port-Channel2"))->portIs(IntfId("Ethernet8"));
  // Both changes of membership are taken up in one go. Ethernet7 stays a member and is not
  // touched.
  sw.wait(0);
  EXPECT_EQ(helper->calls(), (Lines{"removeSource s Ethernet6", "addSource s Ethernet8 0"}));

  // Another first member is another destination.
  commonData->lagToPort(IntfId("Port-Channel1"))->portDel(IntfId("Ethernet3"));
  sw.wait(0);
  // The mirror is removed and created again under the same id. No source calls are logged, so the
  // sources are not added a second time.
  EXPECT_EQ(helper->calls(), (Lines{"remove s Ethernet3", "create s 0 Ethernet4"}));
}

// A port mirrors each side for the last session by name that sources it there, as a start leaves it: a source of an
// earlier session that comes later has the holder's sources of that side added again, the port and then its ACL, and
// the holder's going leaves the side to the next.
TEST_F(MirroringSmTest, EachSideOfASharedPortFollowsTheLastSessionByName) {
  hwconfig("{b: {id: 2, targetIntf: [Ethernet6], srcIntf: {Ethernet1: {direction: 2, aclName: A}}}}");
  start();
  EXPECT_EQ(helper->calls(), (Lines{"create b 2 Ethernet6", "addSource b Ethernet1 2", "addEgressAcl b Ethernet1 A"}));

  hwconfig("{a: {id: 1, targetIntf: [Ethernet5], srcIntf: {Ethernet1: {direction: 0}}}}");
  // Session a asks for both sides and writes over the egress side that b holds. b comes later by
  // name, so its source and ACL are sent again and end up in force.
  EXPECT_EQ(helper->calls(), (Lines{"create a 1 Ethernet5", "addSource a Ethernet1 0", "addSource b Ethernet1 2",
                                    "addEgressAcl b Ethernet1 A"}));

  hwconfig("{b: null}");
  // Only direction 2 is given back to a, which kept the ingress side all along. This happens
  // before b's mirror is removed.
  EXPECT_EQ(helper->calls(), (Lines{"removeEgressAcl b Ethernet1 A", "removeSource b Ethernet1",
                                    "addSource a Ethernet1 2", "remove b Ethernet6"}));
}

TEST_F(MirroringSmTest, ASessionWaitsForAFreeIdBelowTheLimit) {
  hwconfig(
      "{a: {id: 1, targetIntf: [Ethernet2]}, b: {id: 1, targetIntf: [Ethernet3]}, c: {id: 4, targetIntf: "
      "[Ethernet4]}}");
  // With a limit of 4 the ids are 0 to 3. b waits because a has taken id 1, and c because 4 is
  // past the end.
  start(4);
  EXPECT_EQ(helper->calls(), (Lines{"create a 1 Ethernet2"}));
  hwconfig("{a: null}");
  // The freed id lets b in within the same change, after a's mirror is gone. c still waits.
  EXPECT_EQ(helper->calls(), (Lines{"remove a Ethernet2", "create b 1 Ethernet3"}));
}

TEST_F(MirroringSmTest, AGreSessionWaitsForItsTunnel) {
  hwconfig("{g: {id: 2, targetIntf: [Tunnel1], greTunnelKey: {src: 10.0.0.1, dst: 10.0.0.2}}}");
  start();
  EXPECT_EQ(helper->calls(), Lines{});
  // The entry is found by its key, the source and destination addresses joined by a comma, which
  // match the session's tunnel key.
  sw.patch(
      "hardware/duve/mirroringGreTunnel/status: {tunnel: {\"10.0.0.1,10.0.0.2\": {tunnelIntf: Tunnel1, tunnelId: 7}}}");
  EXPECT_EQ(helper->calls(), (Lines{"createGre g Tunnel1 0x7"}));
  sw.patch("hardware/duve/mirroringGreTunnel/status: {tunnel: {\"10.0.0.1,10.0.0.2\": {tunnelId: 8}}}");
  // A new tunnel id is updated in place, without a removal and a new create.
  EXPECT_EQ(helper->calls(), (Lines{"updateGre g 0x8"}));
  hwconfig("{g: null}");
  EXPECT_EQ(helper->calls(), (Lines{"removeGre g Tunnel1"}));
}

}  // namespace
}  // namespace Nox
