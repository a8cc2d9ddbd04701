/*
 * Turns two scenario knobs into the marks that chip faults leave. One handler enters raised faults
 * into the FAP interrupt status, the other clears TCAM tables in the chip store. Both copy their
 * list, empty the knob and then work from the copy.
 */
#include "sim/InterruptPeer.h"

#include "platform/duve/tcam/TcamFormat.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/VazaVivo.h"
#include "platform/framework/Reflection.h"
#include "sim/Chips.h"
#include "sim/SharedTables.h"
#include "sim/Switch.h"

namespace Sim {

using namespace Duve::Interrupts;

QEL_DEFINE(InterruptKnobs);

namespace {

constexpr const char* interruptStatusPath = "hardware/duve/interrupt/fap";
/// Each key bank has two action banks.
constexpr U32 actionBanksPerTcam = 2 * VazaVivo::banksPerTcam;

/// Enters a report anew, so that the same report at the same time is seen again.
template <class Key>
void enter(Qel::Map<Key, Qel::Seconds>& reports, const Key& key, Qel::Seconds now) {
  reports.del(key);
  reports.is(key, now);
}

}  // namespace

// Chips and SharedTables are held by reference, so both must outlive this peer.
InterruptPeer::InterruptPeer(Switch& sw)
    : switch_(sw),
      chips_(sw.peer<Chips>()),
      sharedTables_(sw.peer<SharedTables>()),
      duveStatus_(sw.entity<Hardware::Duve::Status>(Hardware::Duve::statusPath)),
      status_(sw.entity<DuveInterruptStatus>(interruptStatusPath)),
      knobs_(sw.entity<InterruptKnobs>(interruptKnobsPath)) {
  watch(knobs_->raise, &InterruptPeer::handleRaise);
  watch(knobs_->corruptTcam, &InterruptPeer::handleCorruptTcam);
}

void InterruptPeer::handleRaise() {
  const std::vector<RaisedFault> raised = knobs_->raise();
  // Emptying the knob below changes the very attribute that this handler watches, so an empty list
  // has to end here.
  if (raised.empty()) {
    return;
  }
  knobs_->raiseIs({});
  const Qel::Seconds now = switch_.loop().now();
  for (const RaisedFault& fault : raised) {
    // The two tests are independent: a fault with both an id and a block is entered in both maps
    // under one time, and a fault with neither leaves no entry.
    if (fault.id) {
      enter(status_->interrupt, DuveInterruptData{fault.fap, *fault.id}, now);
    }
    if (fault.block) {
      // The platform writes again what it merged there from the shared tables before it hands the error on.
      sharedTables_.rewrite(duveStatus_->fapId(fault.fap), *fault.block);
      enter(status_->parity, DuveParityData{fault.fap, *fault.block}, now);
    }
  }
}

void InterruptPeer::handleCorruptTcam() {
  const std::vector<Pelto::String> faps = knobs_->corruptTcam();
  if (faps.empty()) {
    return;
  }
  knobs_->corruptTcamIs({});
  using Hardware::Duve::TcamMemory;
  for (const Pelto::String& name : faps) {
    const Hardware::Duve::FapId fap = duveStatus_->fapId(name);
    ChipStore* chip = chips_.chip(fap);
    // A FAP without a chip store is passed over, and the names after it are still handled.
    if (!chip) {
      continue;
    }
    for (U16 core = 0; core < duveStatus_->numCores(fap); ++core) {
      chip->clear(ChipStore::Location::table(Hardware::Duve::tcamSchanAddress(core, TcamMemory::key, 0, 0)),
                  VazaVivo::banksPerTcam * VazaVivo::entriesPerBank);
      // The action range is twice as long as the key range: 4 key banks of 100 entries would mean
      // 400 keys and 800 actions.
      chip->clear(ChipStore::Location::table(Hardware::Duve::tcamSchanAddress(core, TcamMemory::action, 0, 0)),
                  actionBanksPerTcam * VazaVivo::entriesPerBank);
    }
  }
}

}  // namespace Sim
