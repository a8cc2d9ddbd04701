/*
 * Keeps one congestion entry in step between the software table and the chips. Adding or removing
 * it changes the software table first and then queues a single write command in a batch of its
 * own. The removal for TAP aggregation FAPs goes to the chips alone, since the software entry
 * still stands for the others. The check of what the entry carries reads the software table, not a
 * chip.
 */
#include "DuveMivo/chip/ExemEmTableWriter.h"

#include "DuveMivo/chip/MirroringTypes.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/ExactMatch.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {

QEL_TRACE_FACILITY("ExemEmTableWriter");

namespace {

// Maps each EPMF profile to an odd action profile: 0 to 1, 3 to 7. Ids up to 127 fit the byte; 128
// would give 257 and wrap to 1.
U8 actionProfileOf(const EpmfMirrorSessionInfo& session) { return static_cast<U8>(2 * session.epmfProfileId() + 1); }

}  // namespace

void ExemEmTableWriter::programExemCongestionEntry(const Pelto::String& sessionName, bool add) const {
  // A removal needs the session's profile as well, so it has to come before the session gives the
  // profile up; after that only removeExemCongestionEntry still reaches the entry.
  const auto session = in_.epmfMirrorInfo ? in_.epmfMirrorInfo->epmfMirrorSessionInfo(sessionName) : nullptr;
  if (!session) {
    return;
  }
  const U8 actionProfile = actionProfileOf(*session);
  TRACE(4, "ExemEmTableWriter::programExemCongestionEntry, add: {}, Action Profile: {}", add, actionProfile);
  writeExemCongestionEntry(actionProfile, add);
}

void ExemEmTableWriter::removeExemCongestionEntry() const {
  TRACE(4, "ExemEmTableWriter::removeExemCongestionEntry");
  // The key alone finds the entry.
  writeExemCongestionEntry(0, false);
}

void ExemEmTableWriter::removeExemCongestionEntryFromTapAggFaps() const {
  const SchanAccel::Fapmask tapAggFaps = getTapAggFapmask(*in_.duveStatus, *in_.tapAggCliConfig);
  if (tapAggFaps.empty()) {
    return;
  }
  TRACE(4, "ExemEmTableWriter::removeExemCongestionEntryFromTapAggFaps");
  // The software table keeps the entry of the other FAPs.
  ExemEntry entry{{}, ExemPayloadMirrorActionProfile(0)};
  entry.key.fapmaskIs(tapAggFaps);
  enqueueExemWrite(entry, emCmdDelete);
}

void ExemEmTableWriter::writeExemCongestionEntry(U8 actionProfile, bool add) const {
  ExemEntry entry{{}, ExemPayloadMirrorActionProfile(actionProfile)};
  const auto allFaps = SchanAccel::Fapmask::allFaps();
  if (add) {
    // With FAPs 0 to 3 and TAP aggregation on FAP 2, the add goes to every FAP but 2.
    entry.key.fapmaskIs(allFaps - getTapAggFapmask(*in_.duveStatus, *in_.tapAggCliConfig));
    in_.exemTableMirrorOnCongestion->addExemEntry(entry.key, entry.payload);
  } else {
    // Wider than the add's mask on purpose: a FAP that began TAP aggregation after the add may
    // still hold the entry.
    entry.key.fapmaskIs(allFaps);
    in_.exemTableMirrorOnCongestion->deleteExemEntry(entry.key);
  }
  enqueueExemWrite(entry, add ? emCmdAdd : emCmdDelete);
}

void ExemEmTableWriter::enqueueExemWrite(const ExemEntry& entry, EmCmdType cmdType) const {
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(exemWriteCmdFactory(entry.key.fapmask(), in_.duveStatus, entry, cmdType));
  Duve::cmdBatchEnqHelper(in_.cmdRingConfig, batch);
}

bool ExemEmTableWriter::congestionEntryCarries(const Pelto::String& sessionName) const {
  const auto session = in_.epmfMirrorInfo ? in_.epmfMirrorInfo->epmfMirrorSessionInfo(sessionName) : nullptr;
  if (!session) {
    return false;
  }
  const std::map<U32, ExemEntry>& entries = in_.exemTableMirrorOnCongestion->exemEntry();
  const auto entry = entries.find(ExemKeyCongestion::key);
  // Whole payload words are compared, built the same way as for an add. No entry in the table
  // gives false.
  return entry != entries.end() &&
         entry->second.payload.word() == ExemPayloadMirrorActionProfile(actionProfileOf(*session)).word();
}

}  // namespace Hardware::Duve::Mivo
