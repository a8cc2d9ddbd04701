/*
 * Drives TAP aggregation on the chip from configuration and status: it watches whole collections
 * as well as attributes of single entries, and turns each change into a handler call for one port,
 * group or name. Nothing is programmed until the FAP and database information is ready;
 * `handleInitialized` then sets `initialized_` and runs the first pass. A mode change sets up the
 * hardware tables, settles the TCAM banks and walks the configuration in `doHandleConfig`. Changes
 * in the port map repeat parts of that work, while `programTcam` repeats the TCAM part for one
 * TCAM. `entryPass_` holds the scope of the walk in progress.
 */
#include "DuveMivo/tap/hardware/TapAggResourceMgrSm.h"

#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/TapPortInfo.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/Interface.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/SwTable.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/TimestampKeyframe.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"
#include "platform/reactive/Machine.h"

QEL_TRACE_FACILITY("TapAggResourceMgr");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

TapAggResourceMgrSm::TapAggResourceMgrSm(Inputs inputs) : Reactor("TapAggResourceMgrSm"), in_(std::move(inputs)) {
  // The names present at the start are recorded only while the machine exists and is not ready;
  // otherwise the set stays empty. This has to come before `handleInitialized`, which may run the
  // whole configuration pass and walk these same destinations.
  if (const auto& machine = in_.nexthopGroupDestinations; machine && !machine->ready()) {
    const auto names = in_.mivoStatus->tapNexthopGroupDestination.keys();
    inheritedNexthopGroups_.insert(names.begin(), names.end());
    watch(machine->ready, &TapAggResourceMgrSm::handleNexthopGroupDestinationsReady);
  }
  subscribe();
  handleInitialized();
  trackEntries();
}

TapAggResourceMgrSm::~TapAggResourceMgrSm() = default;

// Whatever of the agent before's the machine has left standing, it has confirmed.
void TapAggResourceMgrSm::handleNexthopGroupDestinationsReady() {
  // The watch reports a change of `ready` in either direction, so a fall back to false clears
  // nothing.
  if (in_.nexthopGroupDestinations->ready()) {
    inheritedNexthopGroups_.clear();
  }
}

// The handlers of a collection run before its reactors are added or removed: so they see a new entry before its
// reactor exists, and a removed one while it still has it.
void TapAggResourceMgrSm::subscribe() {
  const Status& duve = *in_.duveStatus;
  watch(duve.tcamKeyVersion, &TapAggResourceMgrSm::handleTcamKeyVersion);
  watch(duve.slotInfo, &TapAggResourceMgrSm::handleSlotInfo);
  watch(duve.forwardingEngineEncryption, &TapAggResourceMgrSm::handleForwardingEngineEncryption);

  const MivoStatus& status = *in_.mivoStatus;
  watch(status.session, &TapAggResourceMgrSm::handleSession);
  watch(status.tapPort, &TapAggResourceMgrSm::handleTapPortEntry);
  watch(status.toolPort, &TapAggResourceMgrSm::handleToolPortEntry);
  watch(in_.smcd->portToLag, &TapAggResourceMgrSm::handleLagMembership);

  // The mode itself is read when its version rises, which the command line raises after each edit.
  const TapAgg::CliConfig& cli = *in_.tapAggCliConfig;
  watch(cli.modeVersion, &TapAggResourceMgrSm::handleOperationalMode);
  watch(cli.fcsErrorMode, &TapAggResourceMgrSm::handleFcsErrorMode);
  watch(cli.fcsMode, &TapAggResourceMgrSm::handleFcsErrorMode);
  watch(cli.truncationSize, &TapAggResourceMgrSm::handleTruncationSize);
  watch(cli.greProtocol, &TapAggResourceMgrSm::handleGreProtocol);
  // The inputs tested from here on are optional. A null one is left unwatched, and the rest of the
  // machine works without it.
  if (in_.tapAggHwStatus) {
    watch(in_.tapAggHwStatus->truncationSize, &TapAggResourceMgrSm::handleTruncationSize);
  }
  if (in_.timestampKeyframeConfig) {
    watch(in_.timestampKeyframeConfig->keyframeProfile, &TapAggResourceMgrSm::handleTimestampKeyframeConfig);
  }
  if (in_.timestampKeyframeStatus) {
    // The map is keyed by interface, so a changed keyframe profile assignment re-evaluates that
    // interface as a tool port.
    watch(in_.timestampKeyframeStatus->intfProfile, &TapAggResourceMgrSm::handleToolPort);
  }
  if (in_.tunnelStatus) {
    watch(in_.tunnelStatus->groupIdOutlifMap, &TapAggResourceMgrSm::handleDestination);
  }
  if (in_.fwdInfo) {
    watch(in_.fwdInfo->componentSourceKeyMap, &TapAggResourceMgrSm::handleComponentSource);
  }
  // This watches the pointer to the directory, not its replies: when another directory takes its
  // place, the tracking starts over on the new one.
  watch(in_.dbData->entryReply, &TapAggResourceMgrSm::trackReplies);
}

// Making a reactor runs no handler, but for those of the TCAM database status, which may complete the initialisation:
// the configuration pass that follows it finds only the reactors made before.
void TapAggResourceMgrSm::trackEntries() {
  trackReplies();
  const MivoStatus& status = *in_.mivoStatus;
  tapPort_.track(status.tapPort,
                 entryHooks<IntfId, VaveZirUze::TapPortConfig>(
                     [this](Qel::Reactor& reactor, const VaveZirUze::TapPortConfig& entry, IntfId intf) {
                       reactor.watch(entry.truncate, [this, intf] { handleTapTruncation(intf); });
                       reactor.watch(entry.vxlanStrip, [this, intf] { handleTapVxlanStrip(intf); });
                       reactor.watch(entry.tapHeaderRemove, [this, intf] { programTcamTapPort(intf); });
                       reactor.watch(entry.mvGrePortId, [this, intf] { programTcamTapPort(intf); });
                     },
                     [this](IntfId intf) {
                       // One call for each of the four attributes watched above. `tapHeaderRemove`
                       // and `mvGrePortId` share a handler, so `programTcamTapPort` runs twice
                       // when the entry is replaced by another object.
                       handleTapTruncation(intf);
                       handleTapVxlanStrip(intf);
                       programTcamTapPort(intf);
                       programTcamTapPort(intf);
                     }));
  if (in_.timestampKeyframeConfig) {
    keyframeProfile_.track(
        in_.timestampKeyframeConfig->keyframeProfile,
        entryHooks<Pelto::String, TimestampKeyframe::Profile>(
            [this](Qel::Reactor& reactor, const TimestampKeyframe::Profile& entry, const Pelto::String& name) {
              reactor.watch(entry.vlanId, [this, name] { handleTimestampKeyframeConfig(name); });
            },
            [this](const Pelto::String& name) { handleTimestampKeyframeConfig(name); }));
  }
  toolPort_.track(status.toolPort,
                  entryHooks<IntfId, VaveZirUze::ToolPortConfig>(
                      [this](Qel::Reactor& reactor, const VaveZirUze::ToolPortConfig& entry, IntfId intf) {
                        // The six attributes share one handler, which is given only the interface,
                        // so a change to one of them re-evaluates the whole tool port.
                        const auto rewrite = [this, intf] { handleToolPort(intf); };
                        reactor.watch(entry.dot1qStrip, rewrite);
                        reactor.watch(entry.identityMode, rewrite);
                        reactor.watch(entry.mplsPop, rewrite);
                        reactor.watch(entry.vnStrip, rewrite);
                        reactor.watch(entry.brStrip, rewrite);
                        reactor.watch(entry.mvGreTaggingMode, rewrite);
                      },
                      [this](IntfId intf) {
                        // Six rounds for the six attributes watched above, as if each had changed.
                        // An attribute added to the watches needs this count raised with it.
                        for (int attribute = 0; attribute < 6; ++attribute) {
                          handleToolPort(intf);
                        }
                      }));
  if (in_.ethIntfConfigDir) {
    ethIntfConfig_.track(in_.ethIntfConfigDir->intfConfig,
                         entryHooks<IntfId, Interface::EthIntfConfig>(
                             [this](Qel::Reactor& reactor, const Interface::EthIntfConfig& entry, IntfId intf) {
                               // The directory holds Ethernet interfaces whether or not they are
                               // tool ports, so `handleToolPort` is also called for interfaces
                               // that have no tool port entry.
                               reactor.watch(entry.timestampMode, [this, intf] { handleToolPort(intf); });
                             },
                             [this](IntfId intf) { handleToolPort(intf); }));
  }
  if (in_.tcamDbStatusDirBySlice) {
    // The slice name is dropped: whichever slice changes, is replaced or goes,
    // `handleTcamDbStatusDir` runs without being told which.
    const auto retry = [this](const Pelto::String&) { handleTcamDbStatusDir(); };
    auto hooks = entryHooks<Pelto::String, VazaVivo::TcamDbStatusDir>(
        [this](Qel::Reactor& reactor, const VazaVivo::TcamDbStatusDir& entry, const Pelto::String&) {
          reactor.watch(entry.ready, [this] { handleTcamDbStatusDir(); });
        },
        retry, retry);
    // Binding a reactor reports only later changes of `ready`. This hook covers a slice that is
    // already ready when its reactor is made, which would otherwise go unnoticed.
    hooks.started = [this](const Pelto::String&, EntryReactor<Pelto::String>&) { handleTcamDbStatusDir(); };
    tcamDbStatusDir_.track(in_.tcamDbStatusDirBySlice->tcamDbStatusDir, std::move(hooks));
  }
  // What the machine writes is its own from then on.
  const auto nexthopGroupDestination = [this](const Pelto::String& name) {
    // The handler runs before the name is erased, so during this call the name still counts as
    // inherited, and from the next call on it does not. The walk in `programTcamEntries` calls the
    // handler directly and leaves the set as it is.
    handleTapNexthopGroupDestination(name);
    inheritedNexthopGroups_.erase(name);
  };
  tapNexthopGroupDestination_.track(
      status.tapNexthopGroupDestination,
      entryHooks<Pelto::String, VaveZirUze::NexthopGroupDestination>(
          [nexthopGroupDestination](Qel::Reactor& reactor, const VaveZirUze::NexthopGroupDestination& entry,
                                    const Pelto::String& name) {
            reactor.watch(entry.versionNum, [nexthopGroupDestination, name] { nexthopGroupDestination(name); });
          },
          nexthopGroupDestination, nexthopGroupDestination));
  const auto destination = [this](VaveZirUze::GroupId groupId) { handleDestination(groupId); };
  // The same handler serves a new version, a replaced entry and a removed one, so it must cope
  // with a group id whose entry has gone.
  destination_.track(status.destination,
                     entryHooks<VaveZirUze::GroupId, Destination>(
                         [destination](Qel::Reactor& reactor, const Destination& entry, VaveZirUze::GroupId groupId) {
                           reactor.watch(entry.versionNum, [destination, groupId] { destination(groupId); });
                         },
                         destination, destination));
}

void TapAggResourceMgrSm::trackReplies() {
  // `track` drops the earlier reactors first, so calling this again does not double the handlers.
  // With a null directory nothing is tracked until another comes.
  entryReplies_.track(in_.dbData->entryReply(), [this](U32 id) { handleEntryReply(id); });
}

void TapAggResourceMgrSm::handleInitialized() {
  TRACE(8, "TapAggResourceMgrSm::{}", __func__);
  // Called from the constructor and again on a port map change while not initialised. Returning
  // here leaves `initialized_` false, so a later call can try again.
  if (!tapAggFapDbInfoReady()) {
    return;
  }
  // Set before the steps below because `handleOperationalMode` and `doHandleConfig` return at once
  // while it is false.
  initialized_ = true;
  reconcilePerPortTables();
  in_.tcamDbManagerSm->insertFapTcams(*in_.fapRevMajorList);
  in_.tcamDbManagerSm->createDbSm(dbTapPort);
  handleOperationalMode();
}

bool TapAggResourceMgrSm::isTapAggMode() const {
  const TapAgg::TapAggMode mode = in_.tapAggCliConfig->mode();
  return mode == TapAgg::TapAggMode::exclusive || mode == TapAgg::TapAggMode::mixed;
}

void TapAggResourceMgrSm::handleOperationalMode() {
  TRACE(8, "TapAggResourceMgrSm::{} config mode {}", __func__, in_.tapAggCliConfig->mode());
  if (!initialized_) {
    TRACE(8, "TapAggResourceMgrSm::{} not yet initialized", __func__);
    return;
  }
  // The mode is cached here, and later slot and port map events use the cached value. All three
  // steps below also run when it turns false: leaving `mixed` for a mode outside the two still
  // sets up the tables and settles the banks, and `doHandleConfig` then gives the ports their
  // defaults and stops.
  tapAggEnabled_ = isTapAggMode();
  TRACE(5, "TapAggResourceMgrSm::{}{}", __func__, tapAggEnabled_ ? " initializing TapAgg" : " clearing TapAgg");
  initTapAggHw();
  doRequestReleaseTcamBank();
  doHandleConfig();
}

void TapAggResourceMgrSm::handleSlotInfo(const Pelto::String& slice) {
  TRACE(8, "TapAggResourceMgrSm::{} slice: {}", __func__, slice);
  if (!initialized_) {
    TRACE(8, "TapAggResourceMgrSm::{} not yet initialized", __func__);
    return;
  }
  // The lookup is empty when the slice has been removed, and then nothing is done; the same goes
  // for a slot in a state other than `ready`.
  const auto slotInfo = in_.duveStatus->slotInfo.get(slice);
  if (slotInfo && slotInfo->state == SlotState::ready) {
    initTapAggHw();
    // The table initialisation takes the per-port entries from the FAPs that do not run TAP aggregation, where a tool
    // port keeps its own, as the configuration pass of a start writes them.
    if (tapAggEnabled_) {
      handleToolPorts();
    }
  }
}

void TapAggResourceMgrSm::handlePortMapVersion() {
  TRACE(8, "TapAggResourceMgrSm::{}", __func__);
  if (!initialized_) {
    // A new port map may bring what initialisation was waiting for. If it succeeds, its own
    // configuration pass covers everything below, hence the return.
    handleInitialized();
    return;
  }
  in_.tcamDbManagerSm->insertFapTcams(*in_.fapRevMajorList);
  recreateDbSmIfGone();
  doRequestReleaseTcamBank();
  // A tool port that has moved leaves its entries at its old place, where they would apply to the next port.
  reconcilePerPortTables();
  doHandleConfig();
}

void TapAggResourceMgrSm::doCleanup() {
  TRACE(8, "TapAggResourceMgrSm::{}", __func__);
  SwTable& emCmd = *in_.egressPerPortTableEmCmd;
  while (!emCmd.entry.empty()) {
    // The FAP id is copied out and `begin()` taken afresh each round, because the removal takes
    // away the entry it came from. With entries for FAPs 3, 3 and 5 the loop runs twice.
    const FapId fap = emCmd.entry.begin()->first.fapId;
    TRACE(0, "TapAggResourceMgrSm::doCleanup Removing egressPerPortTableEmCmd entries for FAP {}", fap);
    emCmd.removeEntriesForFap(fap);
  }
}

bool TapAggResourceMgrSm::validPortOnManagedFapType(IntfId intf) const {
  const PortMap portMap = in_.fapPortData->intfToPortMap(intf);
  // A default `PortMap` means that the interface has no place on a FAP yet. Checking it first
  // keeps its meaningless FAP id out of the revision lookup below.
  if (portMap == PortMap{} || !in_.fapPortData->intfToLocalCoreId(intf).valid()) {
    return false;
  }
  return in_.fapRevMajorList->has(in_.duveStatus->fapRevision(portMap.fapId));
}

Pelto::Ptr<TapPortInfo> TapAggResourceMgrSm::hwTapPortInfo(IntfId intf) const {
  const auto found = hwTapPortInfo_.find(intf);
  return found == hwTapPortInfo_.end() ? nullptr : found->second;
}

void TapAggResourceMgrSm::handleTapPortEntry(IntfId intf) { handleTapPort(intf); }

void TapAggResourceMgrSm::handleToolPortEntry(IntfId intf) { handleToolPort(intf); }

// Runs on each mode change, on or off, and whenever a slot becomes ready, so every step must bear
// being repeated on tables that are already set up.
void TapAggResourceMgrSm::initTapAggHw() {
  TRACE(8, "TapAggResourceMgrSm::{}", __func__);
  configureLlvpTable();
  configureFilteringAction();
  if (VeskToggles::getToggleState("Duve.json", "J2TapAggMvGreDecode")) {
    configurePphBaseFieldsCg2Table();
  } else {
    // Without MvGre decoding the register is none of TAP's; an earlier run with it on may have set it.
    in_.etppaPphBaseFieldsCg2->delAllSwTableEntries();
  }
  handleGreProtocol();
  initPerPortTables();
}

namespace {

// Each walk goes on from the key after the one just handled, so that a handler may change the collection.
template <class Collection, class Handler>
void walk(const Collection& collection, const Handler& handler) {
  // If the handler for key 2 of 1, 2 and 3 removes that entry, the walk asks for the key after 2
  // and still reaches 3. An iterator kept across the call could be left dangling.
  for (auto key = collection.keyFrom(std::nullopt); key; key = collection.keyAfter(*key)) {
    handler(*key);
  }
}

}  // namespace

void TapAggResourceMgrSm::doHandleConfig() {
  TRACE(8, "TapAggResourceMgrSm::{} tapAgg enabled {}", __func__, tapAggEnabled_);
  if (!initialized_) {
    return;
  }
  // With TAP aggregation off too: a start must take a tap port's truncation and stripping away wherever an agent
  // before it left them, and turning it off must take them from the tap ports.
  givePortsDefaults();
  if (!tapAggEnabled_) {
    return;
  }
  const MivoStatus& status = *in_.mivoStatus;
  // The pass in progress, if any, is set aside and restored below, so a walk started from within
  // another neither takes over its scope nor loses it. This pass names no TCAM, unlike the one in
  // `programTcam`.
  const auto outer = std::exchange(entryPass_, EntryPass{});
  walk(status.tapPort, [this](IntfId intf) { handleTapPort(intf); });
  walk(status.toolPort, [this](IntfId intf) { handleToolPort(intf); });
  programTcamEntries();
  entryPass_ = outer;
  // These two are not per-entry work, so they run after the outer pass has been restored.
  handleFcsErrorMode();
  handleTruncationSize();
}

// The other writes of the configuration pass were made when TAP aggregation began, and follow their own inputs since.
void TapAggResourceMgrSm::programTcam(SystemTcamId tcam) {
  TRACE(8, "TapAggResourceMgrSm::{} tcam {}", __func__, tcam);
  const auto outer = std::exchange(entryPass_, EntryPass{.tcam = tcam});
  // Calls `programTcamTapPort` rather than `handleTapPort`, and leaves out the tool ports, so that
  // only the TCAM part is repeated.
  walk(in_.mivoStatus->tapPort, [this](IntfId intf) { programTcamTapPort(intf); });
  programTcamEntries();
  entryPass_ = outer;
}

void TapAggResourceMgrSm::programTcamEntries() {
  const MivoStatus& status = *in_.mivoStatus;
  // Expects its caller to have set `entryPass_`, which applies to all three walks.
  walk(status.destination, [this](VaveZirUze::GroupId groupId) { handleDestination(groupId); });
  walk(status.tapNexthopGroupDestination,
       [this](const Pelto::String& name) { handleTapNexthopGroupDestination(name); });
  walk(status.session, [this](IntfId intf) { handleSession(intf); });
}

}  // namespace Hardware::Duve::Mivo
