/*
 * Turns changes in interface mappings, sub-interface status, out-LIFs, switchport settings and
 * sFlow flags into set and delete events for ESEM keys. Each of the three machines funnels its
 * input streams into one evaluation per interface, which works out the key the interface should
 * have now and swaps it with the one in the machine's own key cache. An old key that differs
 * normally goes out first as a deletion, then the new key goes out with its value. The new key is
 * sent even when it is unchanged, so a change of value alone still reaches the sink, and the sink
 * has to accept repeats.
 */
#include "DuveMivo/sflow/SflowEsemSmOyx.h"

#include "DuveMivo/sflow/SflowEsemSmOyxHelper.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/Interface.h"
#include "platform/entities/Sflow.h"
#include "platform/entities/SflowAccel.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {
namespace {

constexpr const char* facility = "SflowEsemSmOyx";

/// The switchport mode whose native VLAN is the port's in-LIF.
constexpr U8 nativeVlanMode = 6;
/// The forwarding model that finds a sub-interface by its global out-LIF.
constexpr U8 outLifForwardingModel = 7;

// The key is taken by value, so the caller's key keeps its in-LIF and both forms can be sent side
// by side.
SflowEsemKey withoutInLif(SflowEsemKey key) {
  key.sysInLif = 0;
  return key;
}

}  // namespace

std::optional<SflowEsemKey> SflowEsemOyxMachine::exchangeCachedKey(Vorin::IntfId intf,
                                                                   const std::optional<SflowEsemKey>& newKey) {
  // The old key is copied out before the cache changes, because the insertion overwrites it and
  // the erasure destroys it. An interface seen for the first time answers with no key, and erasing
  // one that was never cached does nothing.
  std::optional<SflowEsemKey> oldKey;
  if (const auto cached = keyCache_.find(intf); cached != keyCache_.end()) {
    oldKey = cached->second;
  }
  TRACE(6, "Got value {} with key {} from cache", oldKey, intf);
  if (newKey) {
    TRACE(6, "Inserting value {} with key {} into cache", *newKey, intf);
    keyCache_.insert_or_assign(intf, *newKey);
  } else {
    TRACE(6, "Deleting key {} from cache", intf);
    keyCache_.erase(intf);
  }
  return oldKey;
}

// Ports and LAGs.

SflowEsemIntfSm::SflowEsemIntfSm(const Inputs& inputs, const Oyx::SmControl& control, EsemEventSink sink)
    : SflowEsemOyxMachine({"Hardware::Duve::Mivo::SflowEsemIntfSm", facility}, control, std::move(sink)),
      inputs_{OYX_REQUIRED(inputs, sflowAccelMapping), OYX_REQUIRED(inputs, helper), OYX_REQUIRED(inputs, sflowStatus),
              OYX_REQUIRED(inputs, bridgingConfig)} {
  input("SflowAccelMappingSm3", inputs_.sflowAccelMapping).items(&SflowAccel::Mapping::intfMapping, intfMappingStream_);
  input("BridgingConfigSm1", inputs_.bridgingConfig)
      .each(&Bridging::Config::switchIntfConfig, "SwitchIntfConfigSm2")
      .attrs(intfConfigStream_, &Bridging::SwitchIntfConfig::switchportModeAndNativeVlan);
  input("SflowStatusSm0", inputs_.sflowStatus)
      .attrs(sflowStatusStream_, &Sflow::Status::ingressSubintf, &Sflow::Status::egressSubintf);
  // Starting comes last, once every input is bound to its stream.
  start();
}

// The ingress flag decides whether a port's native VLAN enters its key, so each mapped interface
// is evaluated again. The egress flag is not read by this machine; a change of it alone just sends
// the same entries once more.
void SflowEsemIntfSm::eventToSflowStatusStream() {
  TRACE(7, "sflowStatusStream = from( sflowStatus.{{ ingressSubintf, egressSubintf }} ):");
  flatten("sflowAccelMapping.intfMapping", inputs_.sflowAccelMapping->intfMapping,
          [this](Vorin::IntfId intf) { eventToMergeStream(intf, inputs_.sflowAccelMapping->intfMapping.get(intf)); });
}

// Without a mapping there is no key to build, so a configuration change is dropped here.
// Withdrawing a key is left to the mapping stream, which passes an empty mapping on to the merge.
void SflowEsemIntfSm::eventToIntfConfigStream(Vorin::IntfId intf) {
  TRACE(7, "intfConfigStream = from( bridgingConfig.switchIntfConfig[].switchportModeAndNativeVlan ): intfId={}", intf);
  const auto mapping = inputs_.sflowAccelMapping->intfMapping.get(intf);
  if (filter(mapping.has_value(), "sflowAccelMapping.intfMapping[ intfId ]")) {
    eventToMergeStream(intf, mapping);
  }
}

void SflowEsemIntfSm::eventToIntfMappingStream(Vorin::IntfId intf, const OptMapping& mapping) {
  TRACE(7, "intfMappingStream = from( sflowAccelMapping.intfMapping[] ): intfId={} optMapping={}", intf, mapping);
  eventToMergeStream(intf, mapping);
}

void SflowEsemIntfSm::eventToMergeStream(Vorin::IntfId intf, const OptMapping& mapping) {
  TRACE(7, "mergeStream = merge( sflowStatusStream, intfConfigStream, intfMappingStream ): intfId={} optMapping={}",
        intf, mapping);
  const SflowEsemSmOyxHelper& helper = *inputs_.helper;
  // Sub-interfaces have machines of their own. Returning before the cache is touched means that no
  // key is ever held here for them or for L3 flood interfaces.
  if (!filter(!helper.isL3FloodIntf(intf) && !helper.isSubIntf(intf),
              "( ( !helper.isL3FloodIntf( intfId ) ) && ( !helper.isSubIntf( intfId ) ) )")) {
    return;
  }
  U16 vlan = 0;
  // The VLAN counts only with a configuration present, mode 6 and ingress sampling on; otherwise
  // it stays 0 and the port has just its plain key. The test for a configuration must stay first,
  // as the next one dereferences it.
  if (const auto config = inputs_.bridgingConfig->switchIntfConfig(intf);
      config && config->switchportModeAndNativeVlan().switchportMode == nativeVlanMode &&
      inputs_.sflowStatus->ingressSubintf()) {
    vlan = config->switchportModeAndNativeVlan().nativeVlan;
  }
  std::optional<SflowEsemKey> newKey;
  if (mapping) {
    newKey = SflowEsemKey::esemKeyFromPlatIntfIndex(intf, mapping->platIntfIndex, vlan);
  }
  // Only this one key is cached. When it carries a VLAN, its twin without VLAN is not remembered
  // anywhere and has to be derived again from the old key at deletion.
  const std::optional<SflowEsemKey> oldKey = exchangeCachedKey(intf, newKey);
  // Example for one destination: going from in-LIF 0 to 100 skips the deletion of 0, then sets 100
  // and 0. Going from 100 to 200 deletes 100, then sets 200 and 0. Going back from 100 to 0
  // deletes 100 and sets 0. If the mapping goes while the key has 100, both 0 and 100 are deleted.
  flattenKeyChange(
      "[ ( if ( _oldValueOpt6 != _newValueOpt7 ) then _oldValueOpt6 else None, false ), ( _newValueOpt7, true ) ]",
      "_valueOpt8", oldKey, newKey, [&](const SflowEsemKey& esemKey, bool doAdd) {
        // The key without VLAN is set again beside the new VLAN key, unless the destination changes with it.
        if (!filter(
                !(!doAdd && esemKey.sysInLif == 0 && newKey && newKey->sysInLif != 0 &&
                  newKey->destination == esemKey.destination),
                "( !( ( ( ( ( !doAdd ) && ( esemKey.sysInLif == 0 ) ) && newEsemKey ) && ( ( *newEsemKey ).sysInLif "
                "!= 0 ) ) && ( ( *newEsemKey ).destination == esemKey.destination ) ) )")) {
          return;
        }
        // A VLAN key has a twin without VLAN, which goes when the destination does.
        OptKey clearEsemKey;
        OptKey addEsemKey;
        OptValue esemValue;
        // The twin is spared while the new key has the same destination, since that evaluation
        // sets it again anyway. Clearing it would briefly leave the port without its plain entry.
        if (!doAdd && esemKey.sysInLif != 0 && (!newKey || newKey->destination != esemKey.destination)) {
          clearEsemKey = withoutInLif(esemKey);
        }
        if (doAdd) {
          if (esemKey.sysInLif != 0) {
            addEsemKey = withoutInLif(esemKey);
          }
          // The mapping can be dereferenced because an element to set exists only where a new key
          // was built from it. For a deletion the value stays empty, and that is what marks the
          // event as one.
          esemValue = SflowEsemValue::esemValueFromCompactForm(mapping->compactEsemValue);
        }
        // At most one of the clear and add keys is present, as the first needs a deletion and the
        // second a set. The twin therefore goes before the old VLAN key and comes after the new
        // one.
        eventToClearKeyStream(clearEsemKey, addEsemKey, esemKey, esemValue);
        eventToEsemKeyStream(clearEsemKey, addEsemKey, esemKey, esemValue);
        eventToAddKeyStream(clearEsemKey, addEsemKey, esemKey, esemValue);
      });
}

void SflowEsemIntfSm::eventToClearKeyStream(const OptKey& clearEsemKey, const OptKey&, const SflowEsemKey&,
                                            const OptValue&) {
  TRACE(7, "clearKeyStream = mergeStream => clearEsemKey={}", clearEsemKey);
  if (filter(clearEsemKey.has_value(), "clearEsemKey")) {
    eventToPublicStream(*clearEsemKey, std::nullopt);
  }
}

void SflowEsemIntfSm::eventToEsemKeyStream(const OptKey&, const OptKey&, const SflowEsemKey& esemKey,
                                           const OptValue& esemValue) {
  TRACE(7, "esemKeyStream = mergeStream => esemKey={} esemValue={}", esemKey, esemValue);
  eventToPublicStream(esemKey, esemValue);
}

// The twin gets the very value of the VLAN key, so tagged and plain entries of a port agree.
void SflowEsemIntfSm::eventToAddKeyStream(const OptKey&, const OptKey& addEsemKey, const SflowEsemKey&,
                                          const OptValue& esemValue) {
  TRACE(7, "addKeyStream = mergeStream => addEsemKey={} esemValue={}", addEsemKey, esemValue);
  if (filter(addEsemKey.has_value(), "addEsemKey")) {
    eventToPublicStream(*addEsemKey, esemValue);
  }
}

void SflowEsemIntfSm::eventToPublicStream(const SflowEsemKey& esemKey, const OptValue& esemValue) {
  TRACE(7, "publicStream = merge( clearKeyStream, esemKeyStream, addKeyStream ): esemKey={} esemValue={}", esemKey,
        esemValue);
  emit(esemKey, esemValue);
}

// Sub-interfaces as packets enter them.

SflowEsemIngressSubIntfSm::SflowEsemIngressSubIntfSm(const Inputs& inputs, const Oyx::SmControl& control,
                                                     EsemEventSink sink)
    : SflowEsemOyxMachine({"Hardware::Duve::Mivo::SflowEsemIngressSubIntfSm", facility}, control, std::move(sink)),
      inputs_{OYX_REQUIRED(inputs, sflowAccelMapping), OYX_REQUIRED(inputs, subIntfStatusDir),
              OYX_REQUIRED(inputs, sflowStatus), OYX_REQUIRED(inputs, subIntfOutlifStatus),
              OYX_REQUIRED(inputs, helper)} {
  input("SflowStatusSm8", inputs_.sflowStatus)
      .attrs(sflowStatusStream_, &Sflow::Status::ingressSubintf, &Sflow::Status::egressSubintf);
  input("SubIntfOutlifStatusSm7", inputs_.subIntfOutlifStatus)
      .items(&SubIntfOutLifStatus::globalOutLifIndex, subIntfOutlifStream_);
  input("SflowAccelMappingSm6", inputs_.sflowAccelMapping)
      .items(&SflowAccel::Mapping::intfMapping, sflowAccelMappingStream_);
  // These three attributes are the ones that keyOf reads from the status.
  input("SubIntfStatusDirSm4", inputs_.subIntfStatusDir)
      .each(&Interface::SubIntfStatusDir::intfStatus, "IntfStatusSm5")
      .attrs(subIntfStatusStream_, &Interface::SubIntfStatus::operStatus, &Interface::SubIntfStatus::forwardingVlanId,
             &Interface::SubIntfStatus::forwardingModel);
  start();
}

// Guards the three streams that concern single interfaces. With both flags off keyOf yields no
// key, so those events have nothing to add. The flag stream must not use this guard, or switching
// sampling off would never remove the existing keys.
bool SflowEsemIngressSubIntfSm::sampled() const {
  return filter(inputs_.sflowStatus->egressSubintf() || inputs_.sflowStatus->ingressSubintf(),
                "( sflowStatus.egressSubintf || sflowStatus.ingressSubintf )");
}

void SflowEsemIngressSubIntfSm::eventToSubIntfStatusStream(Vorin::IntfId subIntf) {
  TRACE(7,
        "subIntfStatusStream = from( subIntfStatusDir.intfStatus[].{{ operStatus, forwardingVlanId, forwardingModel "
        "}} ): subIntfId={}",
        subIntf);
  if (sampled()) {
    eventToPublicStream(subIntf);
  }
}

// This runs whatever the forwarding model is, but keyOf looks at the out-LIF only for model 7. For
// other models the event merely repeats the present entry.
void SflowEsemIngressSubIntfSm::eventToSubIntfOutlifStream(Vorin::IntfId subIntf) {
  TRACE(7, "subIntfOutlifStream = from( subIntfOutlifStatus.globalOutLifIndex[] ): subIntfId={}", subIntf);
  if (sampled()) {
    eventToPublicStream(subIntf);
  }
}

// The key and the fallback value come from the parent's mapping, so a change there touches all its
// sub-interfaces. They are found by comparing parents across the whole status directory. If the
// mapping has gone, keyOf answers none and their keys are deleted.
void SflowEsemIngressSubIntfSm::eventToSflowAccelMappingStream(Vorin::IntfId parent) {
  TRACE(7, "sflowAccelMappingStream = from( sflowAccelMapping.intfMapping[] ): parentIntfId={}", parent);
  if (!sampled()) {
    return;
  }
  flatten("subIntfStatusDir.intfStatus", inputs_.subIntfStatusDir->intfStatus, [&](Vorin::IntfId subIntf) {
    if (filter(inputs_.helper->subIntfParentIntfId(subIntf) == parent,
               "( helper.subIntfParentIntfId( subIntfId ) == parentIntfId )")) {
      eventToPublicStream(subIntf);
    }
  });
}

// Evaluates unconditionally, so that turning both flags off makes keyOf answer none and the cached
// keys are deleted.
void SflowEsemIngressSubIntfSm::eventToSflowStatusStream() {
  TRACE(7, "sflowStatusStream = from( sflowStatus.{{ ingressSubintf, egressSubintf }} ):");
  flatten("subIntfStatusDir.intfStatus", inputs_.subIntfStatusDir->intfStatus,
          [this](Vorin::IntfId subIntf) { eventToPublicStream(subIntf); });
}

std::optional<SflowEsemKey> SflowEsemIngressSubIntfSm::keyOf(Vorin::IntfId subIntf) const {
  const Sflow::Status& sflowStatus = *inputs_.sflowStatus;
  const auto parentMapping = inputs_.sflowAccelMapping->intfMapping.get(inputs_.helper->subIntfParentIntfId(subIntf));
  const auto status = inputs_.subIntfStatusDir->intfStatus(subIntf);
  // A sub-interface that is not operationally up has no key, so going down deletes its entry. The
  // status is tested for presence before it is dereferenced.
  if (!(sflowStatus.ingressSubintf() || sflowStatus.egressSubintf()) || !parentMapping || !status ||
      status->operStatus() != Interface::intfOperUp) {
    return std::nullopt;
  }
  U32 inLif = status->forwardingVlanId();
  if (status->forwardingModel() == outLifForwardingModel) {
    // Only the low 16 bits fit the key: 0x12345 becomes 0x2345, while 0x20000 becomes 0. Masking
    // here, ahead of the zero test, matters because 0x20000 would otherwise pass the test and be
    // cut to 0 by the cast below.
    inLif = inputs_.subIntfOutlifStatus->globalOutLifIndex(subIntf) & 0xFFFF;
  }
  // In-LIF 0 keys the parent port's own source entry: an out-LIF whose low 16 bits are 0 gives no key, as a missing
  // one does, rather than take the port's untagged samples for the sub-interface.
  if (inLif == 0) {
    return std::nullopt;
  }
  return SflowEsemKey::esemKeyForIngressSubIntf(subIntf, parentMapping->platIntfIndex, static_cast<U16>(inLif));
}

void SflowEsemIngressSubIntfSm::eventToPublicStream(Vorin::IntfId subIntf) {
  TRACE(7,
        "publicStream = merge( subIntfOutlifStream, subIntfStatusStream, sflowAccelMappingStream, sflowStatusStream "
        "): subIntfId={}",
        subIntf);
  const std::optional<SflowEsemKey> newKey = keyOf(subIntf);
  const std::optional<SflowEsemKey> oldKey = exchangeCachedKey(subIntf, newKey);
  flattenKeyChange(
      "[ ( if ( _oldValueOpt16 != _newValueOpt17 ) then _oldValueOpt16 else None, false ), ( _newValueOpt17, true ) ]",
      "_valueOpt18", oldKey, newKey, [&](const SflowEsemKey& esemKey, bool doAdd) {
        if (!doAdd) {
          return emit(esemKey, std::nullopt);
        }
        // Both lookups are sure to succeed here, since keyOf has just required the parent's
        // mapping and the status for the key being set.
        const auto parentMapping =
            inputs_.sflowAccelMapping->intfMapping.get(inputs_.helper->subIntfParentIntfId(subIntf));
        // A key exists when either flag is on, but the sub-interface's own value is used only with
        // ingress sampling. With egress sampling alone the entry carries the parent's value.
        // Switching between the two keeps the key and sends it again with the other value.
        emit(esemKey, inputs_.sflowStatus->ingressSubintf()
                          ? inputs_.helper->subIntfSflowEsemValue(*inputs_.subIntfStatusDir->intfStatus(subIntf))
                          : SflowEsemValue::esemValueFromCompactForm(parentMapping->compactEsemValue));
      });
}

// Sub-interfaces as packets leave them.

SflowEsemEgressSubIntfSm::SflowEsemEgressSubIntfSm(const Inputs& inputs, const Oyx::SmControl& control,
                                                   EsemEventSink sink)
    : SflowEsemOyxMachine({"Hardware::Duve::Mivo::SflowEsemEgressSubIntfSm", facility}, control, std::move(sink)),
      inputs_{OYX_REQUIRED(inputs, sflowAccelMapping), OYX_REQUIRED(inputs, subIntfStatusDir),
              OYX_REQUIRED(inputs, sflowStatus), OYX_REQUIRED(inputs, helper)} {
  input("SflowStatusSm10", inputs_.sflowStatus).attrs(sflowStatusStream_, &Sflow::Status::egressSubintf);
  input("SflowAccelMappingSm11", inputs_.sflowAccelMapping)
      .items(&SflowAccel::Mapping::intfMapping, sflowAccelMappingStream_);
  input("SubIntfStatusDirSm9", inputs_.subIntfStatusDir)
      .items(&Interface::SubIntfStatusDir::intfStatus, subIntfStatusStream_);
  start();
}

// There is no check of the flags, unlike in the ingress machine, because keys here exist with
// sampling on or off.
void SflowEsemEgressSubIntfSm::eventToSubIntfStatusStream(Vorin::IntfId subIntf) {
  TRACE(7, "subIntfStatusStream = from( subIntfStatusDir.intfStatus[] ): subIntfId={}", subIntf);
  eventToPublicStream(subIntf);
}

void SflowEsemEgressSubIntfSm::eventToSflowStatusStream() {
  TRACE(7, "sflowStatusStream = from( sflowStatus.egressSubintf ):");
  // The walk goes over the mappings, not the status directory, as a sub-interface without a
  // mapping of its own has no key whose value could change.
  flatten("sflowAccelMapping.intfMapping", inputs_.sflowAccelMapping->intfMapping, [this](Vorin::IntfId intf) {
    if (filter(inputs_.helper->isSubIntf(intf), "helper.isSubIntf( subIntfId )")) {
      eventToPublicStream(intf);
    }
  });
}

void SflowEsemEgressSubIntfSm::eventToSflowAccelMappingStream(Vorin::IntfId intf) {
  TRACE(7, "sflowAccelMappingStream = from( sflowAccelMapping.intfMapping[] ): intfId={}", intf);
  const SflowEsemSmOyxHelper& helper = *inputs_.helper;
  flatten("subIntfStatusDir.intfStatus", inputs_.subIntfStatusDir->intfStatus, [&](Vorin::IntfId subIntf) {
    // The changed mapping may be the sub-interface's own, which supplies the key, or its parent's,
    // which must exist and supplies the fallback value. The first case matches one sub-interface,
    // the second all those under that parent.
    const bool matchedSubIntfId = helper.isSubIntf(intf) && subIntf == intf;
    const bool matchedParentIntfId = !helper.isSubIntf(intf) && helper.subIntfParentIntfId(subIntf) == intf;
    if (filter(matchedSubIntfId || matchedParentIntfId, "( matchedSubIntfId || matchedParentIntfId )")) {
      eventToPublicStream(subIntf);
    }
  });
}

void SflowEsemEgressSubIntfSm::eventToPublicStream(Vorin::IntfId subIntf) {
  TRACE(7, "publicStream = merge( subIntfStatusStream, sflowStatusStream, sflowAccelMappingStream ): subIntfId={}",
        subIntf);
  const auto& mapping = inputs_.sflowAccelMapping->intfMapping;
  const auto parentMapping = mapping.get(inputs_.helper->subIntfParentIntfId(subIntf));
  const auto status = inputs_.subIntfStatusDir->intfStatus(subIntf);
  const auto ownMapping = mapping.get(subIntf);
  std::optional<SflowEsemKey> newKey;
  // All three must be present, and losing one of them deletes the key. The operational state is
  // not asked for, so a sub-interface that is down keeps its egress entry.
  if (parentMapping && status && ownMapping) {
    newKey = SflowEsemKey::esemKeyForEgressSubIntf(subIntf, ownMapping->platIntfIndex);
  }
  const std::optional<SflowEsemKey> oldKey = exchangeCachedKey(subIntf, newKey);
  flattenKeyChange(
      "[ ( if ( _oldValueOpt26 != _newValueOpt27 ) then _oldValueOpt26 else None, false ), ( _newValueOpt27, true ) ]",
      "_valueOpt28", oldKey, newKey, [&](const SflowEsemKey& esemKey, bool doAdd) {
        if (!doAdd) {
          return emit(esemKey, std::nullopt);
        }
        // Both the flag and the helper's toggle must be on for the sub-interface's own value; with
        // either off the parent's value is sent under the same key. The status and parent mapping
        // are set here, because a new key required them.
        const bool ownIndex = inputs_.sflowStatus->egressSubintf() && inputs_.helper->toggleEgressSubIntfEnabled();
        emit(esemKey, ownIndex ? inputs_.helper->subIntfSflowEsemValue(*status)
                               : SflowEsemValue::esemValueFromCompactForm(parentMapping->compactEsemValue));
      });
}

}  // namespace Hardware::Duve::Mivo
