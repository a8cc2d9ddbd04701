/*
 * Keeps one virtual register entry per FAP in step with the system's GRE payload type. A change of
 * the type is mapped to 0 or 1 and compared with the cached value, and only a difference leads to
 * writes. A change in the set of FAPs skips that comparison and writes the cached value again.
 * Both paths end in the same programming step, which first removes entries of unlisted FAPs and
 * then writes the listed ones.
 */
#include "DuveMivo/mirroring/MirrorGrePayloadTypeSm.h"

#include <algorithm>

#include "platform/entities/DuveStatus.h"
#include "platform/entities/Mirroring.h"
#include "platform/entities/VirtualRegister.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MirrorGrePayloadTypeSm");

namespace Hardware::Duve::Mivo {
namespace {

/// Where the chips keep the GRE payload of mirror tunnels.
constexpr U16 grePayloadRegisterBlock = 0xFFFF;
constexpr U8 grePayloadRegisterAddress = 63;

// Leaves out `fapId`, so it matches this register on whichever FAP. Both deletion loops rely on it
// to spare entries for other registers in the same collection.
bool isGrePayloadRegister(const VirtualRegister::Key& key) {
  return key.block == grePayloadRegisterBlock && key.address == grePayloadRegisterAddress;
}

/// Only L3 payloads are told apart; null for a type the platform does not define.
PayloadValue payloadValueOf(Mirroring::GrePayloadType type) {
  switch (type) {
    case Mirroring::GrePayloadType::l3: return PayloadValue(1);
    // `unknown` is a defined type and is programmed as 0; only a value outside the enumerators
    // reaches the return after the switch.
    case Mirroring::GrePayloadType::unknown:
    case Mirroring::GrePayloadType::l2:
    case Mirroring::GrePayloadType::l2Transparent: return PayloadValue(0);
  }
  return PayloadValue();
}

}  // namespace

MirrorGrePayloadTypeSm::MirrorGrePayloadTypeSm(Pelto::Ptr<const Status> duveSystemStatus,
                                               Pelto::Ptr<const Mirroring::Status> mirroringStatus,
                                               Pelto::Ptr<VirtualRegister::Config> virtualRegisterConfig)
    : Reactor("MirrorGrePayloadTypeSm"),
      duveSystemStatus_(std::move(duveSystemStatus)),
      mirroringStatus_(std::move(mirroringStatus)),
      virtualRegisterConfig_(std::move(virtualRegisterConfig)) {
  if (mirroringStatus_) {
    watch(mirroringStatus_->grePayloadType, &MirrorGrePayloadTypeSm::handleGrePayloadType);
  }
  // Evaluates the current type at once, so the first programming does not wait for a change.
  handleInitialized();
}

void MirrorGrePayloadTypeSm::handleInitialized() {
  TRACE(8, "MirrorGrePayloadTypeSm::{}", __func__);
  handleGrePayloadType();
}

void MirrorGrePayloadTypeSm::handleGrePayloadType() {
  const Mirroring::GrePayloadType type = mirroringStatus_->grePayloadType();
  const PayloadValue value = payloadValueOf(type);
  TRACE(8, "MirrorGrePayloadTypeSm::{} grePaylodType: {} value: {}", __func__, type, value.value());
  // A type from a newer platform must not stop the agent: the chips keep the value last programmed.
  if (value == PayloadValue()) {
    TRACE(0, "MirrorGrePayloadTypeSm::{} unknown grePaylodType: {}, keeping value: {}", __func__, type,
          grePayloadValue_.value());
    return;
  }
  grePayloadValueIs(value);
}

void MirrorGrePayloadTypeSm::grePayloadValueIs(PayloadValue value) {
  // The cached value starts as null, so a first 0 still differs and is written. A later move from
  // `l2` to `unknown` maps 0 to 0 and ends here.
  if (value == grePayloadValue_) {
    return;
  }
  // Must precede the call, which reads the member and takes no argument.
  grePayloadValue_ = value;
  programGrePayloadValue();
}

void MirrorGrePayloadTypeSm::programGrePayloadValue() {
  TRACE(8, "MirrorGrePayloadTypeSm::{}", __func__);
  // The entry of a FAP that left goes, as a start of the FAPs that stay has none.
  for (const VirtualRegister::Key& key : virtualRegisterConfig_->config.keys()) {
    // The collection maps names to FAP ids, so the id to compare is `second`.
    const auto listed = [&](const auto& fap) { return fap.second == key.fapId; };
    if (isGrePayloadRegister(key) && std::ranges::none_of(duveSystemStatus_->fapId, listed)) {
      virtualRegisterConfig_->configDel(key);
    }
  }
  for (const auto& [name, fap] : duveSystemStatus_->fapId) {
    virtualRegisterConfig_->configIs(
        VirtualRegister::Key{.fapId = fap, .block = grePayloadRegisterBlock, .address = grePayloadRegisterAddress},
        VirtualRegister::Payload{.word0 = grePayloadValue_.value()});
    TRACE(8, "MirrorGrePayloadTypeSm::{} mirroring to GRE payload for fapId {} set to {}", __func__, fap,
          grePayloadValue_.value());
  }
}

void MirrorGrePayloadTypeSm::withdraw(VirtualRegister::Config& virtualRegisterConfig) {
  TRACE(8, "MirrorGrePayloadTypeSm::{}", __func__);
  for (const VirtualRegister::Key& key : virtualRegisterConfig.config.keys()) {
    if (isGrePayloadRegister(key)) {
      virtualRegisterConfig.configDel(key);
    }
  }
}

// Goes past `grePayloadValueIs`, whose equality test would return before a new FAP got its entry.
void MirrorGrePayloadTypeSm::handlePortMapVersion() {
  TRACE(8, "MirrorGrePayloadTypeSm::{}", __func__);
  programGrePayloadValue();
}

}  // namespace Hardware::Duve::Mivo
