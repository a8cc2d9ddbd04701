#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/framework/Types.h"
#include "platform/statedb/Database.h"
#include "sim/EventorView.h"
#include "tests/faults/ChipDamage.h"
#include "tests/support/ColdStart.h"
#include "tests/support/HardwareSnapshot.h"

class TestSwitch;

// The parts of the oracles: the fresh switch and what it takes from the run (FreshSwitch.cpp), what a user reads of the
// agent's commands (Answers.cpp) and what they restate of the chips and the records (MirroringAnswers.cpp,
// SflowTapAggAnswers.cpp), what a start numbers otherwise (Renamings.cpp), and what the run keeps on purpose
// (Exceptions.cpp).

namespace Faults {

struct SwitchKind;

// The fresh switch.

/// What a fresh switch takes from the run: its changes of `sim/switch`, then the simulator's knobs, then the inputs.
struct RunState {
  std::vector<Qel::Value> switchChanges;
  std::vector<std::pair<std::string, Qel::Value>> knobs;
  std::vector<std::pair<std::string, Qel::Value>> inputs;
  /// What a user asks of the fresh switch once it has settled, after its snapshot: the steps of each ask, played one
  /// ask after another, as they follow from what the switch holds, and the path whose answer to each the snapshot then
  /// holds under `askedPlaceOf`.
  std::function<std::vector<std::string>(TestSwitch&)> asked;
  std::string askedPath;
};

/// Where a snapshot of the fresh switch holds its answers to what a user asked (`RunState::asked`): each ask's under
/// `askedPlaceOf`, a place that begins with this and a space.
constexpr const char* askedPlace = "asked";
inline std::string askedPlaceOf(std::size_t ask) { return std::string(askedPlace) + " " + std::to_string(ask); }

/// The changes of `sim/switch` that a step makes, in their order.
std::vector<Qel::Value> switchChangesOf(const std::string& step);

/// What a fresh switch of the run's FAPs takes from the run, given every change of `sim/switch` since the run's switch
/// was built.
RunState runState(TestSwitch& run, const std::vector<Qel::Value>& switchChanges);

/// What a fresh switch of `kind` given `state` holds once its agent has started and settled for `settle` seconds
/// (`wholeSwitchSnapshot`), with its commands' answers (`commandAnswers`) and its answer to what a user asks
/// (`RunState::asked`); null if its process fails, with the failure added.
std::optional<HardwareSnapshot> coldStartSnapshot(const SwitchKind& kind, std::unique_ptr<TestSwitch>& run,
                                                  const RunState& state, Qel::Seconds settle);

/// What `path` of the run holds once each of `asks`, the steps of one ask, has been played on it, one after another,
/// played in a process of its own that leaves the run as it is; null if that process fails, with the failure added.
std::optional<std::vector<Qel::Value>> answerApart(TestSwitch& sw, const std::vector<std::string>& asks,
                                                   const std::string& path);

/// The agent's in-LIF feature requests.
constexpr const char* inLifRequestPath = "hardware/duve/tunnel/intfLifFeature/config/DuveMivo";
/// What accelerated sFlow records of its collectors and interfaces.
constexpr const char* sflowPPMappingPath = "hardware/duve/sflowAccel/sflowPPMapping";

// What a user reads.

/// The parts of `text` between each `separator`, empty ones too.
std::vector<std::string> split(std::string_view text, char separator);
/// Without the blanks and tabs around it.
std::string trimmed(std::string_view text);

/// The answers of the agent's commands, `tapagg` and, for each FAP, `mirroring`, `mirroring egress table` and `sflow`,
/// each line of each under a place of its own, by what it is of (Answers.cpp).
HardwareSnapshot commandAnswers(TestSwitch& sw);

/// What the answers of `sflow FAP`, on every FAP, restate of the chips, and what that of `tapagg` restates of the
/// published records, held against them as the simulator's named fields and the records' attributes say, never through
/// the agent's own code: each difference is a failure, at the point that `when` names (SflowTapAggAnswers.cpp).
void expectSflowAnswersAsHeld(TestSwitch& sw, std::string_view when);
void expectTapAggAnswerAsHeld(TestSwitch& sw, std::string_view when);

/// A row of TX port profiles in the answer of `mirroring egress table`: the row's place, which holds the profile of a
/// port whose VLAN indexes all hold 0 or 7, and begins the others; the FAP's name, the core and the FAP port.
struct AnsweredTxProfiles {
  std::string row;
  std::string fap;
  U64 core = 0;
  U64 fapPort = 0;
};
/// The row of TX port profiles at a snapshot's place of an answer; none for another place.
std::optional<AnsweredTxProfiles> answeredTxProfiles(const std::string& place);
/// What the answers of `mirroring FAP` and `mirroring egress table FAP` restate of each FAP's chip, held against the
/// chip itself, decoded from the simulator's named fields (MirroringAnswers.cpp): every row of the egress tables, and
/// every source, direction, destination and probability that the chip mirrors. A start runs the same code as the run,
/// so the comparison with a cold start cannot see a fault of the answers' own code; what differs fails, `when`.
void expectMirroringAnswersAsHeld(TestSwitch& sw, std::string_view when);

/// The titles of the three tables of the answer of `mirroring egress table`.
inline constexpr std::string_view txPortProfilesTitle =
    "Tx Port Mirroring Profile Table (ETPPB_VID_MIRROR_PROFILE_TABLE)";
inline constexpr std::string_view txActionsTitle = "Tx Mirror Action Table (ETPPB_MIRROR_ACTION_TABLE)";
inline constexpr std::string_view txMappingTitle = "Tx Mirror Profile Mapping Table (IPPE_RECYC_MRR_PROFILE_MAPPING)";

// The renamings.

/// What a start numbers in an order of its own, which the comparison with a cold start renames one to one.
extern const std::vector<NumberSpace> coldStartNumbers;

/// What the comparison with a cold start leaves out, each a count of changes or a time.
bool isCountOrTime(const std::string& place);

// The exceptions.

/// A request that the agent made for a FAP, as it made it, and the FAP's type when the agent last saw it.
struct AskedOfFap {
  Qel::Value request;
  U64 fapType = 0;
};

/// What the run did that a start of its final state cannot know, and which leaves entries on purpose.
struct RunHistory {
  /// The places of MAC and PTC entries, FAP ports and queue pairs (`portPlacesHeld`) that no port has held since a
  /// restart's patch changed the port lists, or since a port list changed while what clears them could not run before
  /// the agent's operations ended or its FAP changed: the coprocessor held them until a restart, a change of the FAPs'
  /// families (`familiesThere`) or of a FAP, or the families changed in the same step; since a port list changed
  /// while the coprocessor had been away ever since the agent or its operations started; and the FAP ports and queue
  /// pairs that a port list left on a Jericho2 FAP beside a Jericho3 FAP, which mirroring does not serve.
  std::set<std::string> leftByRestart;
  /// The places that a port list left while the coprocessor held or was away, which it clears once it runs.
  std::set<std::string> clearingHeld;
  /// The recycle channel that each queue pair that a port held ("qpair fap core pair"), or that one left and nothing
  /// has cleared, had on its chip right before a step replaced the FAP's chip in place or removed the FAP: the new chip
  /// holds no channel there until the agent writes one, while the platform gives it the IRE context rows of the
  /// agent's share again.
  std::map<std::string, U64> channelsOfReplacedChips;
  /// By queue pair that a port held while its chip held no recycle channel for it (the coprocessor held or away since
  /// the port came), the IRE context rows of the agent's share ("fap core index") that came meanwhile on its FAP and
  /// core at a channel that no queue pair there was led to: the row of the port's own channel, which the agent writes
  /// at once, among them. And the share's rows at the last note.
  std::map<std::string, std::set<std::tuple<U64, U64, U64>>> rowsOfUnledQueuePairs;
  std::set<std::tuple<U64, U64, U64>> ireCtxtRowsAtNote;
  /// The IRE context rows of the agent's share ("fap core index") that stood on a FAP and core right before a step
  /// that leaves places to no clearing (as for `leftByRestart`) changed which ports stand there or where: the agent
  /// that comes after knows nothing of the ports that the rows were written for.
  std::set<std::tuple<U64, U64, U64>> rowsOfRelistedCores;
  /// Each FAP port ever granted to mirroring as a recycle port, and each that was ever an accelerator's trap
  /// interface, or that one stood at once the step in which it stopped being one was done: fap, core and FAP port.
  std::set<std::tuple<U64, U64, U64>> mirroringRecyclePorts;
  std::set<std::tuple<U64, U64, U64>> trapPorts;
  /// The system ports of the trap interfaces and Eventor ports at the last note.
  std::set<std::string> trapSystemPortsAtNote;
  /// Whether a Jericho2 FAP was ever there.
  bool jericho2Seen = false;
  /// What the agent asked of the peers while it managed the FAPs that an ask serves, as it asked it, for the fresh
  /// switch to hold where a start keeps it but no longer asks for it: by session, the recirculation request of each
  /// mirror session while a Jericho2 FAP and no Jericho FAP was there; by request, egress sFlow's recirculation
  /// requests for the cores of the FAPs of the family that sFlow manages, and by key filtered sampling's in-LIF
  /// requests on their TCAMs.
  std::map<std::string, Qel::Value> mirroringRecircAsked;
  std::map<std::string, AskedOfFap> egressSflowRecircAsked;
  std::map<std::string, AskedOfFap> inLifAsked;
  /// The family that sFlow managed at the last note of those asks, and the type of each FAP there then.
  U64 managedAtNote = 0;
  std::map<U64, U64> fapTypesAtNote;
  /// Whether the agent waited on the standby role when the history was last noted: the next note follows the start
  /// that the active role gives.
  bool waitedOnStandby = false;
  /// By UDP port, the session that accelerated sFlow gave each collector port, while the port stays mapped: when it
  /// came, or when a step in which the agent ran throughout gave it another; and each port's session as the run
  /// mapped it at the last note.
  std::map<std::string, Qel::Value> udpSessions;
  std::map<std::string, Qel::Value> udpSessionsAtNote;
  /// Whether the accelerator ran after the last step; and the list of the features that it leaves to software as the
  /// step that saw it stop left it, while it has not run again.
  bool acceleratorRan = false;
  std::optional<std::string> inactiveFeaturesAtStop;
};

/// Every place of a port's MAC or PTC entry, FAP port and egress queue pair that a port holds now.
std::set<std::string> portPlacesHeld(TestSwitch& sw);

/// The ports that stand on each FAP and core ("intf fapPort"), by FAP and core.
std::map<std::pair<U64, U64>, std::set<std::string>> portsByCore(TestSwitch& sw);

/// The recycle channel of a queue pair ("qpair fap core pair") as its chip holds it; none for another place, or 0.
std::optional<U64> recycleChannelOf(TestSwitch& sw, const std::string& qpair);

/// What decides the agent's choice of operations: the FAP types there, and whether a FAP of revision major 11 is; of
/// the FAPs there but `without`, if given.
std::pair<std::set<U64>, bool> familiesThere(TestSwitch& sw, std::optional<U16> without = std::nullopt);

/// Notes after a step what it did that `RunHistory` keeps; `standby` when the agent waited on the standby role all
/// through the step, `started` when the agent or its operations started in it, `ranOn` when the operations that stood
/// at the last note ran on into it (no restart, no wait on the standby role before it).
void noteHistory(TestSwitch& sw, bool standby, bool started, bool ranOn, RunHistory& history);

/// The entries of the port mirror profiles at places that no port holds that the parity report's damage spoilt
/// (`damageReportedBlocks`): where the agent has written nothing since its FAP came, no rewrite writes such a place
/// again, as no start writes there, and it keeps what the fault left (docs/architecture.md,
/// mirroring/answer-past-a-place-of-no-port.yaml); a port that comes there gets what a start writes, which the
/// comparisons then hold it to. Left out of both sides where they differ, while the chip holds there what the spoil
/// left and no port holds the place, with the row of `mirroring egress table` that shows it; what the answers make of
/// such a place is held against the chip itself (`expectMirroringAnswersAsHeld`).
void exceptSpoiltPlacesOfNoPort(TestSwitch& sw, const std::vector<SpoiltPlace>& spoilt, HardwareSnapshot& one,
                                HardwareSnapshot& other);

/// What the run holds on purpose that a cold start of the same state lacks: left out of the run where the cold start
/// lacks it or holds 0.
bool keptOnPurpose(TestSwitch& sw, const RunHistory& history, const std::string& place);

/// The TX profiles that places left by a restart hold, each as its chip holds it, by its place in `snapshot`; and,
/// where a restart kept those bits, `after` made to hold what `before` holds there.
std::map<std::string, Sim::ChipStore::Image> txProfilesLeft(TestSwitch& sw, const std::set<std::string>& leftByRestart,
                                                            const HardwareSnapshot& snapshot);
void exceptTxProfilesLeft(TestSwitch& sw, const std::set<std::string>& leftByRestart,
                          const std::map<std::string, Sim::ChipStore::Image>& leftBefore,
                          const HardwareSnapshot& before, HardwareSnapshot& after);

/// Leave out of the run, or of both sides, what the run keeps on purpose, each narrowly.
void exceptPortPlacesKept(TestSwitch& sw, const std::set<std::string>& leftByRestart, HardwareSnapshot& run,
                          const HardwareSnapshot& cold);
void exceptLeftOnPurpose(TestSwitch& sw, const RunHistory& history, HardwareSnapshot& run, HardwareSnapshot& cold);
void exceptRefusedPostcardPolicies(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold);
void exceptEnginesWithoutEventorPort(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold);
void exceptOtherFamilyBuilders(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold);

/// What run time refused of a postcard policy since the agent last started: the interfaces, with a system port, that
/// carried no policy after a step that published the policy as refused, and carry none since; whether the policy was
/// carried by none of its interfaces since a step that published it as refused (`undone`); and, since then, or since
/// the first of those interfaces was refused, or the first that was refused after the policy was sent afresh, the
/// rules that it was configured with after the last step, and whether the rules client sent it afresh (`sentAgain`):
/// its rules changed, or a step left it without a published answer or without an interface bound to it.
struct PostcardRefusal {
  std::set<std::string> intfs;
  bool undone = false;
  std::string rules;
  bool sentAgain = false;
};

/// Notes after a step what run time refused of each postcard policy. A policy that its interfaces carry again after
/// it was undone keeps its refusal unless it was sent afresh: only a creation or an update of it installs it on each
/// of its interfaces. One that stands, left on none of its interfaces by a refused interface, installs one that
/// comes later, and only that one.
void noteRefusedPostcardIntfs(TestSwitch& sw, std::map<std::string, PostcardRefusal>& refused);

/// The answer of a postcard policy whose every bound port has left the port map, its FAP gone: the rules client sent
/// each port's removal, which the agent answered, and nothing of the policy stays in the hardware, where a start sends
/// the policy with no interface, which no answer follows. Left out of the run where the cold start has no answer; the
/// run's must say success, for nothing is installed that could fail, or what run time refused the policy with since
/// the agent last started (`refusedInRun`). The policy bound to a port that is there, or its FAP back, is installed and
/// answered as a start does (postcard/policy-left-on-no-port.yaml).
void exceptAnswersOfPoliciesOnNoPort(TestSwitch& sw, const std::map<std::string, PostcardRefusal>& refusedInRun,
                                     HardwareSnapshot& run, const HardwareSnapshot& cold);

/// Leaves out of both sides of a restart what the restarted agent installs of a postcard policy that run time refused.
void exceptRefusedPostcardPolicies(TestSwitch& sw, const std::map<std::string, PostcardOutcome>& outcomesBefore,
                                   const std::map<std::string, PostcardRefusal>& refusedInRun,
                                   const std::set<std::string>& carriersBefore, HardwareSnapshot& before,
                                   HardwareSnapshot& after);

/// What the run's Eventor engines were programmed with. The agent takes a new datagram threshold only when it programs
/// a FAP's engine next, so until then a settled restart, whose start programs every engine, changes the builders'
/// sample counts and queue sizes (and the lengths in their headers, which count the samples).
struct EventorProgramming {
  /// Each FAP's builders, by FAP id, as the last note found them; and the samples of the threshold that their last
  /// programming took.
  std::map<U16, std::vector<Sim::EventorBuilder>> builders;
  std::map<U16, U32> samples;
  /// By FAP, the samples of each threshold that stood at a note since its builders last changed while the coprocessor
  /// held the agent's messages or was away: a programming that the agent sent then reaches the engine later, with the
  /// threshold of its time.
  std::map<U16, std::set<U32>> sentWhileWaiting;
};

/// Notes after a step, and before the settled restart, each FAP's builders, and if they changed, the samples of the
/// threshold that their programming took: the threshold that stands, or one that stood while the programming waited
/// on the coprocessor, if every builder holding samples holds that one's.
void noteEventorProgramming(TestSwitch& sw, EventorProgramming& programming);

/// Where a restart took a threshold that waited, `after` holds what `before` holds in the builders' sample counts,
/// queue sizes and header lengths, once `before` is found to hold there what the threshold of the engine's last
/// programming gives.
void exceptWaitingThresholds(TestSwitch& sw, const EventorProgramming& programming, const HardwareSnapshot& before,
                             HardwareSnapshot& after);

/// What accelerated sFlow's pool of LAG profiles has handed out: the owner FAP of each profile that a LAG uses, by the
/// profile's code, and the code of each LAG's profile.
struct LagProfiles {
  std::map<U64, U64> owner;
  std::map<std::string, U64> ofLag;
};
LagProfiles lagProfiles(TestSwitch& sw);

/// A start hands the pool's LAG profiles out afresh: accelerated sFlow keeps neither a LAG's profile nor the profile's
/// owner over a restart. Each FAP whose engine is programmed takes a free profile, and each LAG the least used one, in
/// the order in which the engines come to be programmed and the LAGs come, so that the run's choice hangs on the order
/// in which its FAPs came and went, and a start's on the order in which it finds them ready. Whichever FAP that serves
/// owns a LAG's profile, the LAG's samples reach an engine that builds the same datagrams for the same collectors.
/// Where the restart gave a profile another owner, took one into use or out of it, or gave a LAG another profile, its
/// rows are left out of both sides, each of which must sample every profile that a LAG uses into its owner's Eventor
/// port with the owner's outlif, on every FAP that serves; a command that both sides hold may differ in its destination
/// alone, and a member of a LAG given another profile in its statistics code alone, from the one profile's to the
/// other's (sflow-accel/lag-profile-owner-follows-the-order.yaml).
void exceptLagProfilesChosenAnew(TestSwitch& sw, const LagProfiles& profilesBefore, HardwareSnapshot& before,
                                 HardwareSnapshot& after);

/// The owner FAP of a LAG's profile, which the accelerator publishes, is chosen in the order in which the engines came
/// to be programmed and the LAGs came, as `exceptLagProfilesChosenAnew` says: where the run's differs from a start's,
/// it is left out of both sides, once the run is found to publish the owner of the profile that the LAG uses, and to
/// sample every profile that a LAG uses into its owner's Eventor port on every FAP that serves
/// (sflow-accel/lag-profile-owner-follows-the-order.yaml).
void exceptLagOwnersChosenElsewhere(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold);

/// What the fresh switch holds as an earlier agent left it, for its start to take over as the run's did: what the
/// history asked (`RunHistory`) and a start keeps, not what the run holds now; null when there is none.
std::optional<Qel::Value> recircRequestsKept(TestSwitch& sw, const RunHistory& history);
std::optional<Qel::Value> inLifRequestsKept(TestSwitch& sw, const RunHistory& history);
std::optional<Qel::Value> sflowMappingKept(TestSwitch& sw, const RunHistory& history);
/// What the run must hold where the fresh switch takes its sessions from it: each collector port that accelerated sFlow
/// maps holds a session of its own.
void expectOwnSessionOfEachCollectorPort(TestSwitch& sw);

}  // namespace Faults
