// What a start numbers in an order of its own, which the comparison with a cold start renames one to one, and what it
// leaves out as counts of changes or times.

#include <fmt/format.h>

#include "tests/faults/OracleParts.h"

namespace Faults {

/// What a start numbers in an order of its own, which the comparison with a cold start renames one to one (see
/// `renumbered`). Each is taken first-free, by the agent or by the peer that answers it, in the order in which the
/// requests come, and a start makes them in an order of its own: the multicast service's group ids, and the
/// destinations that hold them, in the published records, in the TCAM's destination actions and in the mirror multicast
/// trap (a destination by its kind: a multicast or snoop-multicast one holds a group id, a nexthop one the index of a
/// nexthop group, a LAG one its LAG number, and a port keeps its number); not the ids of the multicast requests, which
/// count each request's changes
/// (`wholeSwitchSnapshot` says instead whether each answer answers its request's last change); the ids of the
/// components that the nexthop groups of policies take, one for each policy class, by which they ask for their
/// multicast groups (kind 24); the ids of the TAP groups' components, by which they are published and ask for their
/// outlifs; the indexes under which TAP aggregation (kind 19) and mirroring (kind 22) ask for multicast groups, each a
/// space of its own, since in mode Jericho the TAP requests count apart from the components (the index of a group of
/// another kind, as 23's, a FAP id, which a start keeps, is renamed one to one too, apart); the outlifs of the TAP
/// groups and of the Jericho-mode tool ports, which the groups' members carry as their VLAN, the egress-resource
/// service's answers (a tool port's outlif among them, and accelerated sFlow's, which the system headers of its sampled
/// copies carry), and the nexthop groups' indexes, which the peers give, with the nexthop destinations that hold them;
/// the LAG peer's LAG numbers, given first-free as LAGs come, with the LAG destinations that hold them; the TAP group
/// that a destination's action set names. The peers give outlifs from ranges apart, so that one space holds them all.
/// Accelerated sFlow gives each sampled interface a counter first-free as interfaces come, which the egress OAM LIF of
/// the interface's system port holds as its counter base: one number in both. The commands' answers show the same
/// numbers (`commandAnswers`).
const std::vector<NumberSpace> coldStartNumbers{
    {"multicast",
     {"sim/multicast > group > #", "hardware/duve/mcastGroup/status > response > * > multicastId > =#",
      "hardware/duve/mivo > * > * > destination > destination > 4 > =#",
      "hardware/duve/mivo > * > * > destination > destination > 7 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 4 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 7 > =#",
      "tcam * > action > 1 > 4 > =#", "tcam * > action > 1 > 7 > =#", "chip* > destination > 4 > =#",
      "command tapagg > * > * > destination > 4 > =#", "command tapagg > group > * > egress truncation group > =#",
      "command tapagg > group > * > not egress truncation group > =#"}},
    {"nexthopComponent",
     {"hardware/duve/mivo > sourceComponentIdMap > * > =#", "hardware/duve/mcastGroup/config/* > request > 24,#",
      "hardware/duve/mcastGroup/status > response > 24,#",
      "hardware/duve/mcastGroup/config/* > request > 24,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 24,* > key > index > =#",
      "sim/multicast > group > * > index > 24 > =#"}},
    {"component",
     {"hardware/duve/mivo > destination > #", "hardware/duve/mivo > destination > * > groupId > =#",
      "hardware/duve/mivo > tapPort > * > groupId > =#", "hardware/duve/mivo > session > * > groupId > =#",
      "hardware/duve/mivo > destination > * > actionSetSinglePortDestGroupId > =#",
      "hardware/duve/mivo > portBindingList > #", "hardware/duve/mivo > portBindingList > * > groupId > =#",
      "tapagg/componentstatus > componentGroupId > * > =#", "tapagg/componentstatus > actionSetGroupId > * > =#",
      "hardware/duve/tunnel/tapagg > groupIdOutlifMap > #",
      "hardware/duve/tunnel/tapagg > groupIdOutlifMap > * > groupId > =#", "command tapagg > group > #"}},
    {"tapAggIndex",
     {"hardware/duve/mcastGroup/config/* > request > 19,#", "hardware/duve/mcastGroup/status > response > 19,#",
      "hardware/duve/mcastGroup/config/* > request > 19,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 19,* > key > index > =#",
      "sim/multicast > group > * > index > 19 > =#"}},
    {"mirroringIndex",
     {"hardware/duve/mcastGroup/config/* > request > 22,#", "hardware/duve/mcastGroup/status > response > 22,#",
      "hardware/duve/mcastGroup/config/* > request > 22,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 22,* > key > index > =#",
      "sim/multicast > group > * > index > 22 > =#"}},
    {"otherIndex",
     {"hardware/duve/mcastGroup/config/* > request > * > key > index > =#",
      "hardware/duve/mcastGroup/status > response > * > key > index > =#",
      "sim/multicast > group > * > index > * > =#"}},
    {"outlif",
     {"hardware/duve/mivo > destination > * > outlif > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > outlif > =#",
      "hardware/duve/mivo > toolPortToOutLifMap > * > =#", "hardware/duve/mivo > toolPortToOutLifMap > * > outlif > =#",
      "hardware/duve/mcastGroup/config/* > request > * > portVlan > *,#", "sim/multicast > group > * > member > *,#",
      "tcam * > action > 25 > =#", "hardware/duve/tunnel/tapagg > groupIdOutlifMap > * > outlif > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > arpOutlif > * > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > sflowOutlif > * > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > tunnelOutlif > * > =#",
      "sim/resourceTable > entry > * > outlif > =#", "chip* > outlif > =#", "command tapagg > group > * > outlif > =#",
      "command mirroring* > * > * > tunnel outlif > =#"}},
    // Accelerated sFlow's counters, given out first-free as interfaces come, which the egress OAM LIF of each
    // interface's system port holds as its counter base.
    {"sflowCounter",
     {"hardware/duve/sflowAccel/sflowPPMapping > intfToCounterIdx > * > =#", "chip* > oamCounterBase > =#"}},
    // The requests of the resource table, given out first-free by the accelerator for each application and kind.
    {"tunnelRequest", {"sim/resourceTable > entry > appIdDuveMivoTunnel,1793,#"}},
    {"sflowRequest", {"sim/resourceTable > entry > appIdDuveMivoSflow,2048,#"}},
    // The ids of the TCAM requests, which the agent gives out in the order that it asks.
    {"tcamRequest",
     {"hardware/duve/tcam/request/mivoTcam > request > * > requestId > =#",
      "hardware/duve/tcam/grantStatus > grant > * > requestId > =#"}},
    {"lagNumber",
     {"hardware/duve/mivo > * > * > destination > destination > 3 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 3 > =#",
      "tcam * > action > 1 > 3 > =#", "command tapagg > * > * > destination > 3 > =#",
      "command mirroring* > * > * > lag > =#"}},
    // The TX profiles that mirror sessions take, given out first-free as sessions come, as the answer of `mirroring
    // egress table` shows them at the ports, with their actions and their mappings (`commandAnswers`).
    {"txProfile",
     {fmt::format("command mirroring egress table * > * > {} > * > profile > =#", txPortProfilesTitle),
      fmt::format("command mirroring egress table * > * > {} > * > * > profile > =#", txPortProfilesTitle),
      fmt::format("command mirroring egress table * > * > {} > #", txActionsTitle),
      fmt::format("command mirroring egress table * > * > {} > #", txMappingTitle)}},
    {"nexthopIndex",
     {"hardware/nox/nexthopGroup/status/tapagg > nexthopIndex > * > =#",
      "hardware/duve/mivo > * > * > destination > destination > 5 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 5 > =#",
      "tcam * > action > 1 > 5 > =#", "command tapagg > * > * > destination > 5 > =#"}},
};

/// What the comparison with a cold start leaves out, each a count of changes or a time, which tells the history and
/// not the state: the versions of records and answers, the platform's count of TCAM key changes, the answers' ids and
/// the last id that the agent gave a TCAM request, and the time of the agent's last cleanup.
bool isCountOrTime(const std::string& place) {
  // Also the tunnels' counts as of the command line's last request, with its time: totals of the history, which a start
  // publishes only when the command line asks again. What the same requests then show is compared instead: the tunnels
  // listed and stamped, how their counts grow, and the counts after a reset (Oracle.cpp).
  if (place.starts_with("hardware/duve/mivo > tapTunnelCounter")) {
    return true;
  }
  for (const std::string_view leaf :
       {" > versionNum", " > version", " > responseId", " > tcamKeyVersion", " > lastRequestId"}) {
    if (place.ends_with(leaf)) {
      return true;
    }
  }
  return place == "hardware/duve/mivo > doCleanup";
}

}  // namespace Faults
