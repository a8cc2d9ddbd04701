#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/duve/ChipType.h"
#include "platform/framework/Types.h"

// The switches that the random test runs on, and the steps of its sequences: each input that a user or a peer can
// set is one kind of step, beside the reason for its draws.

namespace Faults {

/// A switch to run on. The FAPs from `firstLeaving` on come and go, and may come back as a chip of another family,
/// one of `visitors`, which the switch lacks, or in another slot. Those before it, one of each family, leave seldom,
/// and only while some other FAP stays, so that the last FAP of a family leaves too.
struct SwitchKind {
  std::string name;
  std::vector<std::string> chips;
  std::size_t firstLeaving;
  std::vector<std::string> visitors;
};

extern const std::vector<SwitchKind> switchKinds;

/// The switch ids, port ids and policy ids that MvGre mappings name.
/// Sniff type 0 holds the snoop commands, type 1 mirroring's, type 2 those of sFlow, mirror-on-drop and CLB. The sniff
/// action table and the sampling probabilities keep the type as their array, the system headers the types' 32
/// profiles one after another: snoop, sample, mirror.
inline constexpr U64 snifTypeSnoop = 0;
inline constexpr U64 snifTypeMirror = 1;
inline constexpr U64 snifTypeSample = 2;
inline constexpr U64 profilesPerSnifType = 32;
/// Accelerated sFlow's sniff profiles, of type 2: 2, each FAP's own, and the LAG profiles 3 to 18 of the pool that FAPs
/// own.
inline constexpr U64 firstAccelProfile = 2;
inline constexpr U64 fapAccelProfile = 2;
inline constexpr U64 lastAccelProfile = 18;
inline const std::vector<U64> mvGreSwitchIds{16, 17};
inline const std::vector<U64> mvGrePortIds{32, 33};
inline const std::vector<U64> mvGrePolicyIds{1, 2, 3};

/// The FAP port of an entry of a chip's RX mirror profile table, which holds the FAP ports once for each of the eight
/// VLAN indexes; none if the catalogue lacks the table.
std::optional<U64> rxProfilePort(Hardware::ChipType chipType, U64 entry);
/// The entries of a chip's RX mirror profile table that hold the FAP port's profiles.
std::vector<U64> rxProfileEntries(Hardware::ChipType chipType, U64 port);

/// A datagram transmission threshold that the sequences set, with the samples that a datagram then carries whatever
/// the agent's family: a count of samples (type 1), or bytes, rounded up to whole samples; at most 10 samples fit a
/// queue. Not set: a threshold of no sample, which gives no datagram and takes the FAPs' sniff profiles out of service
/// at the next programming. After a restart those keep the commands that the agent before wrote, which the parity
/// report's damage takes out and no block's rewrite writes again; a scenario plays the threshold
/// (sflow-accel/threshold-waits-for-programming.yaml).
struct DatagramThreshold {
  U16 value = 0;
  U8 type = 0;
  U32 samples = 0;
};
inline const std::vector<DatagramThreshold> datagramThresholds{
    {7, 1, 7}, {2, 1, 2}, {12, 1, 10}, {1400, 0, 8}, {500, 0, 3}};

/// The chip blocks that parity errors are reported in, each with a handler of its own or not. Block 338 is the TCAM.
inline const std::vector<int> chipBlocks{137, 144, 145, 238, 239, 253, 254, 338, 384, 385, 386};
inline constexpr int tcamBlock = 338;
/// An interrupt of each rewrite, as an agent without parity handlers heeds in the place of the blocks' reports: the
/// TCAM rules, the mirror initialisation, the sniff action commands, the forward-action profiles, the TX and the RX
/// port mirror info, the ESEM and the egress-OAM tables.
inline const std::vector<int> chipInterrupts{30744, 81279, 80636, 81136, 80978, 80711, 81691, 81689};

/// A step of the test's own: a parity error in a block of a FAP's chip spoils some of what the chip holds in the
/// block's tables, as the test draws it with `draw` from what it holds then (ChipDamage.h), and the block reports it,
/// with the interrupt of its rewrite where it has one.
struct ChipFault {
  std::string fap;
  int block = 0;
  std::uint32_t draw = 0;
};
std::string chipFaultStep(const ChipFault& fault);
/// The fault of a chip-fault step; none for another step.
std::optional<ChipFault> chipFaultOf(const std::string& step);
/// The report that follows the spoil, as a step's patch.
std::string chipFaultReport(const ChipFault& fault);

/// A step of the test's own: the peers heal and the agent settles, then it restarts and settles again, and then every
/// block reports a parity error, and each rewrite an interrupt; after each the hardware must be as it was before.
inline const std::string settledRestart = "settled restart";
/// The settled restart whose restart applies `patch` while no agent runs, as the oracle's own tests make a start at
/// fault.
inline std::string settledRestartWith(const std::string& patch) { return settledRestart + " with " + patch; }
/// The patch that a settled restart's restart applies, `{}` for the plain one; none for another step.
std::optional<std::string> settledRestartPatch(const std::string& step);
/// Another, the last of the ending: the whole switch holds what a fresh switch of the same FAPs holds with nothing
/// configured, started and settled as long.
inline const std::string endingAsFresh = "ending as fresh";
/// A check of the test's own, which an expectation cannot say: no client of the recirculation service holds a port.
inline const std::string nothingGranted = "{show: hardware/duve/system/recirc/duveMivoGrant}";
/// Another: no client of the agent requests an egress resource. A client keeps its lists, empty, once it has made them.
inline const std::string nothingRequested = "{show: hardware/duve/l3/egressResource/config/duvemivo}";

/// How long the restart of the settled restart, and the ending, settle: a cold start in their place settles as long.
/// After a restart, accelerated sFlow programs the Eventor 45 s after the last event of its FAPs and turns sampling on
/// 30 s after that.
constexpr Qel::Seconds restartSettle = 80;
constexpr Qel::Seconds endingSettle = 30;
/// How long the agent's longest time-out runs, that of a postcard policy's programming (300 s from its first install),
/// and a little more: by then, an event that waits on an answer that never comes has been decided.
constexpr Qel::Seconds longestTimeOut = 315;
/// How long the settled restart's parity report settles.
constexpr Qel::Seconds paritySettle = 15;

std::string fapName(std::size_t fap);
/// The FAPs of a switch, as `switch.faps` of a scenario lists them.
std::string fapsYaml(const SwitchKind& kind);

/// What every sequence starts from, as the `state` of a scenario.
extern const std::string initialState;

/// The parts of the settled restart, as scenario steps: the peers heal and the agent settles; it restarts and settles
/// again; then every block of every FAP reports a parity error and each rewrite an interrupt, and the agent settles
/// once more.
std::vector<std::string> settledRestartSteps(const SwitchKind& kind, const std::string& restartPatch = "{}");

/// The steps of the sequence of `seed`: `length` random steps with the settled restart somewhere among them, and then
/// the ending (`endingSize` steps), which brings back every FAP, heals the peers, removes all configuration, lets the
/// agent settle and compares the switch with a fresh one.
struct Sequence {
  std::vector<std::string> steps;
  std::size_t endingSize = 0;
};
Sequence makeSequence(const SwitchKind& kind, std::uint32_t seed, int length);

/// The steps as a scenario file.
std::string scenarioText(const SwitchKind& kind, std::uint32_t seed, const std::vector<std::string>& steps);

}  // namespace Faults
