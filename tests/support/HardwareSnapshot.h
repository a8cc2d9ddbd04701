#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "sim/ChipStore.h"
#include "tests/support/Fixtures.h"

// The hardware of a test switch as a snapshot, to compare what the chips hold after one history with what they hold
// after another: a restart, a parity report, a change that a start makes afresh.

/// What the hardware holds, by where it stands: every chip entry that is not zero, the valid entries of each TCAM and
/// the agent's shares of the shared tables, each as text.
using HardwareSnapshot = std::map<std::string, std::string>;

/// The trap code of multi-destination mirror sessions.
constexpr U32 multiDestinationTrap = 256;

/// The trap that sends a FAP's accelerated sFlow samples to its collector group.
constexpr U32 sflowCollectorTrap = 258;

/// The egress PMF profile of each session that holds one, as the agent publishes it for the ACLs' actions.
std::map<std::string, U64> publishedEpmfProfiles(TestSwitch& sw);

/// What the switch's hardware holds now.
HardwareSnapshot hardwareSnapshot(TestSwitch& sw);

/// What the agent's requests make the peer services hold, by where it stands: the multicast groups and the requests
/// for them, the recirculation service's requests and grants, the egress-resource service's requests and answers, the
/// TAP groups' outlifs and the tool ports' outlifs, postcard's labels of its interfaces, and each service's knobs.
/// Where a restart may number a thing afresh, it is named by what it holds instead (see `peerSnapshot`'s definition).
HardwareSnapshot peerSnapshot(TestSwitch& sw);

/// A postcard policy as the agent publishes it: its TCAM database (IPv4 policies live in 99, IPv6 ones in 157) and
/// whether it stands installed or was refused: for want of hardware resources or of the database in the TCAM profile,
/// by the label service, whose label 0 for an interface fails the policy with "Unknown failure", or by a programming
/// that no answer completed in time ("Hardware programming timeout"), a service that held its answers say. Each undoes
/// the event, and nothing tries it again.
struct PostcardOutcome {
  unsigned database = 0;
  bool installed = false;
  bool refused = false;
};

/// The published outcome of every configured postcard policy, by name.
std::map<std::string, PostcardOutcome> postcardOutcomes(TestSwitch& sw);

/// The interfaces that the agent publishes as carrying a postcard policy.
std::set<std::string> postcardCarriers(TestSwitch& sw);

/// The table or register entry of a snapshot's chip place, as `sim/chip` names it (`place NAME
/// "instance,array,index"`); the place itself if none is found.
std::string chipEntryName(TestSwitch& sw, const std::string& place);

/// Whether a snapshot's place holds postcard's snoop path, which a policy's sampled copies take: the command of snoop
/// code 177, or sniff profile 15 of sniff type 0 on a core.
bool isPostcardSnoopPath(TestSwitch& sw, const std::string& place);

/// Leaves out, where they differ, the egress PMF maps that lead the same profiles to the same sessions once the
/// profiles of the sessions that the restart numbered afresh are put aside. A session whose egress ACL sources only
/// the generic machine's hooks bring is programmed after the start has given up the profiles published before it, and
/// takes the first free one, as when it came first; run time gave it the one free when it came. Each side's map leads
/// the profile that it publishes for the session's ACLs to the session, and a free one to none.
void exceptRenumberedEpmfProfiles(TestSwitch& sw, const std::map<std::string, U64>& profilesBefore,
                                  HardwareSnapshot& before, HardwareSnapshot& after);

/// Renames in `snapshot` the egress PMF profiles of the sessions as `other` numbers them, one to one, in the published
/// profiles, in every chip's egress PMF map and in the congestion entry: a start takes them first-free, in an order of
/// its own. Nothing changes where no such renaming exists.
void renameEpmfProfilesAs(TestSwitch& sw, HardwareSnapshot& snapshot, const HardwareSnapshot& other);

/// A chip entry's image as a snapshot holds it, in hexadecimal without the zero bytes at its end, and back, as long as
/// an S-channel message's data at least.
std::string hexImage(const Sim::ChipStore::Image& image);
Sim::ChipStore::Image imageOfHex(const std::string& text);

/// Leaves out of both snapshots the places that `leftOut` names where the two differ.
void leaveOutDiffering(HardwareSnapshot& before, HardwareSnapshot& after,
                       const std::function<bool(const std::string&)>& leftOut);

/// The places where `before` and `after` differ, with what each holds there.
std::string differences(TestSwitch& sw, const HardwareSnapshot& before, const HardwareSnapshot& after);
