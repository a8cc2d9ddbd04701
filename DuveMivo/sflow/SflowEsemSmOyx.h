#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "platform/entities/SflowAccel.h"
#include "platform/reactive/Oyx.h"

// The three machines that turn interfaces, sub-interfaces and sFlow's state into ESEM entries. Each tells its owner
// every event: a key with its value to set, or without one to delete. An event may repeat the one before it.

namespace Bridging {
struct Config;
struct SwitchIntfConfig;
}  // namespace Bridging

namespace Interface {
struct SubIntfStatus;
struct SubIntfStatusDir;
}  // namespace Interface

namespace Sflow {
struct Status;
}

namespace Hardware::Duve {
struct SubIntfOutLifStatus;
}

namespace Hardware::Duve::Mivo {

class SflowEsemSmOyxHelper;

using EsemEventSink = std::function<void(const SflowEsemKey&, const std::optional<SflowEsemValue>&)>;

/// The base of the three: the sink and the key that each interface last had.
class SflowEsemOyxMachine : public Oyx::Machine {
 protected:
  struct KeyElement {
    std::optional<SflowEsemKey> key;
    bool doAdd = false;

    QEL_FIELDS(key, doAdd);
  };

  SflowEsemOyxMachine(const Identity& identity, const Oyx::SmControl& control, EsemEventSink sink)
      : Machine(identity, control), sink_(std::move(sink)) {}

  /// Caches `newKey` for the interface and answers the key it had before.
  std::optional<SflowEsemKey> exchangeCachedKey(Vorin::IntfId intf, const std::optional<SflowEsemKey>& newKey);
  /// The two elements of an evaluation: the old key, to delete, where the new one differs; then the new one, to set.
  /// `stage` gets each that has a key, with whether it is the one to set.
  template <class Stage>
  void flattenKeyChange(Oyx::Step elements, Oyx::Step hasKey, const std::optional<SflowEsemKey>& oldKey,
                        const std::optional<SflowEsemKey>& newKey, const Stage& stage) const {
    const std::vector<KeyElement> change{{oldKey != newKey ? oldKey : std::nullopt, false}, {newKey, true}};
    flatten(elements, change, [&](const KeyElement& element) {
      if (filter(element.key.has_value(), hasKey)) {
        stage(*element.key, element.doAdd);
      }
    });
  }
  void emit(const SflowEsemKey& key, const std::optional<SflowEsemValue>& value) const { sink_(key, value); }

 private:
  EsemEventSink sink_;
  std::unordered_map<Vorin::IntfId, SflowEsemKey> keyCache_;
};

/// Ethernet ports, port-channels and drop-VOQ interfaces, by their platform index. A port in switchport mode 6 also has
/// a key with its native VLAN as in-LIF while sFlow samples ingress sub-interfaces.
class SflowEsemIntfSm : public SflowEsemOyxMachine {
 public:
  struct Inputs {
    Pelto::Ptr<const SflowAccel::Mapping> sflowAccelMapping;
    Pelto::Ptr<const SflowEsemSmOyxHelper> helper;
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const Bridging::Config> bridgingConfig;
  };

  SflowEsemIntfSm(const Inputs& inputs, const Oyx::SmControl& control, EsemEventSink sink);

 private:
  using Sm = SflowEsemIntfSm;
  using OptMapping = std::optional<SflowAccel::PlatIntfMapping>;

  void eventToSflowStatusStream();
  void eventToIntfConfigStream(Vorin::IntfId intf);
  void eventToIntfMappingStream(Vorin::IntfId intf, const OptMapping& mapping);
  void eventToMergeStream(Vorin::IntfId intf, const OptMapping& mapping);
  using OptKey = std::optional<SflowEsemKey>;
  using OptValue = std::optional<SflowEsemValue>;
  void eventToClearKeyStream(const OptKey& clearEsemKey, const OptKey& addEsemKey, const SflowEsemKey& esemKey,
                             const OptValue& esemValue);
  void eventToEsemKeyStream(const OptKey& clearEsemKey, const OptKey& addEsemKey, const SflowEsemKey& esemKey,
                            const OptValue& esemValue);
  void eventToAddKeyStream(const OptKey& clearEsemKey, const OptKey& addEsemKey, const SflowEsemKey& esemKey,
                           const OptValue& esemValue);
  void eventToPublicStream(const SflowEsemKey& esemKey, const OptValue& esemValue);

  Inputs inputs_;

  Oyx::Stream<> sflowStatusStream_{*this, "sflowStatusStream", 0, &Sm::eventToSflowStatusStream};
  Oyx::Stream<Vorin::IntfId> intfConfigStream_{*this, "intfConfigStream", 1, &Sm::eventToIntfConfigStream};
  Oyx::Stream<Vorin::IntfId, OptMapping> intfMappingStream_{*this, "intfMappingStream", 2,
                                                            &Sm::eventToIntfMappingStream};
};

/// Sub-interfaces as packets enter them: keyed by the parent's platform index and the in-LIF, while sFlow samples
/// sub-interfaces in either direction.
class SflowEsemIngressSubIntfSm : public SflowEsemOyxMachine {
 public:
  struct Inputs {
    Pelto::Ptr<const SflowAccel::Mapping> sflowAccelMapping;
    Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const SubIntfOutLifStatus> subIntfOutlifStatus;
    Pelto::Ptr<const SflowEsemSmOyxHelper> helper;
  };

  SflowEsemIngressSubIntfSm(const Inputs& inputs, const Oyx::SmControl& control, EsemEventSink sink);

 private:
  using Sm = SflowEsemIngressSubIntfSm;

  void eventToSubIntfStatusStream(Vorin::IntfId subIntf);
  void eventToSubIntfOutlifStream(Vorin::IntfId subIntf);
  void eventToSflowAccelMappingStream(Vorin::IntfId parent);
  void eventToSflowStatusStream();
  void eventToPublicStream(Vorin::IntfId subIntf);
  bool sampled() const;
  std::optional<SflowEsemKey> keyOf(Vorin::IntfId subIntf) const;

  Inputs inputs_;

  Oyx::Stream<Vorin::IntfId> subIntfStatusStream_{*this, "subIntfStatusStream", 0, &Sm::eventToSubIntfStatusStream};
  Oyx::Stream<Vorin::IntfId> sflowAccelMappingStream_{*this, "sflowAccelMappingStream", 1,
                                                      &Sm::eventToSflowAccelMappingStream};
  Oyx::Stream<Vorin::IntfId> subIntfOutlifStream_{*this, "subIntfOutlifStream", 2, &Sm::eventToSubIntfOutlifStream};
  Oyx::Stream<> sflowStatusStream_{*this, "sflowStatusStream", 3, &Sm::eventToSflowStatusStream};
};

/// Sub-interfaces as packets leave them: keyed by the sub-interface's own platform index, whatever the flags, which
/// choose only the value.
class SflowEsemEgressSubIntfSm : public SflowEsemOyxMachine {
 public:
  struct Inputs {
    Pelto::Ptr<const SflowAccel::Mapping> sflowAccelMapping;
    Pelto::Ptr<const Interface::SubIntfStatusDir> subIntfStatusDir;
    Pelto::Ptr<const Sflow::Status> sflowStatus;
    Pelto::Ptr<const SflowEsemSmOyxHelper> helper;
  };

  SflowEsemEgressSubIntfSm(const Inputs& inputs, const Oyx::SmControl& control, EsemEventSink sink);

 private:
  using Sm = SflowEsemEgressSubIntfSm;

  void eventToSubIntfStatusStream(Vorin::IntfId subIntf);
  void eventToSflowStatusStream();
  void eventToSflowAccelMappingStream(Vorin::IntfId intf);
  void eventToPublicStream(Vorin::IntfId subIntf);

  Inputs inputs_;

  Oyx::Stream<Vorin::IntfId> subIntfStatusStream_{*this, "subIntfStatusStream", 0, &Sm::eventToSubIntfStatusStream};
  Oyx::Stream<> sflowStatusStream_{*this, "sflowStatusStream", 1, &Sm::eventToSflowStatusStream};
  Oyx::Stream<Vorin::IntfId> sflowAccelMappingStream_{*this, "sflowAccelMappingStream", 2,
                                                      &Sm::eventToSflowAccelMappingStream};
};

}  // namespace Hardware::Duve::Mivo
