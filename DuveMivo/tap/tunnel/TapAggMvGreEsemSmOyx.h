#pragma once

#include "DuveMivo/tap/tunnel/TapAggMvGreTypes.h"
#include "platform/entities/TapAgg.h"
#include "platform/reactive/Oyx.h"

// The two MvGre maps of the TAP configuration as streams of ESEM entries. After its first pass a machine sends one
// event for each mapping, then one for each change of a mapping; a mapping that is gone comes as the value 0.

namespace Hardware::Duve::Mivo {

/// An event of the stream.
struct PublicStreamOutput {
  bool doNotify = false;
  MvGreEsemKey attr0;
  MvGreEsemValue attr1;

  QEL_FIELDS(doNotify, attr0, attr1);
  bool operator==(const PublicStreamOutput&) const = default;
};

/// What a mapping machine publishes: its last event, and whether it has sent every mapping.
struct MvGreEsemOutputState : Qel::Entity {
  QEL_ENTITY(MvGreEsemOutputState);
  QEL_ATTR(PublicStreamOutput, publicStreamOutput);
  QEL_ATTR(bool, publicStreamReady);
};

/// What tells the two machines apart: the map, and the key that its entries become.
struct MvGreSwitchIdPortIdMap {
  using Key = TapAgg::SwitchIdPortId;
  using Mapping = TapAgg::MvGreSwitchIdPortIdToVlan;
  static constexpr auto map = &TapAgg::CliConfig::mvGreSwitchIdPortIdToVlanMap;
  static constexpr const char* className = "Hardware::Duve::Mivo::MvGreSwitchIdPortIdEsemSm";
  static constexpr const char* reactorName = "TapAggConfigSm0";
  static constexpr const char* mapName = "mvGreSwitchIdPortIdToVlanMap";
  static constexpr const char* keyName = "switchIdPortId";

  static MvGreEsemKey esemKey(const Key& key) {
    return MvGreEsemKey::esemKeyForSwitchIdPortIdMap(key.switchId, key.portId);
  }
};

struct MvGrePolicyIdMap {
  using Key = U16;
  using Mapping = TapAgg::MvGrePolicyIdToVlan;
  static constexpr auto map = &TapAgg::CliConfig::mvGrePolicyIdToVlanMap;
  static constexpr const char* className = "Hardware::Duve::Mivo::MvGrePolicyIdEsemSm";
  static constexpr const char* reactorName = "TapAggConfigSm1";
  static constexpr const char* mapName = "mvGrePolicyIdToVlanMap";
  static constexpr const char* keyName = "policyId";

  static MvGreEsemKey esemKey(Key policyId) { return MvGreEsemKey::esemKeyForPolicyIdMap(policyId); }
};

/// One MvGre map as a stream. It runs synchronously unless its control says otherwise, and starts when told to.
template <class Map>
class MvGreMappingEsemSm final : public Oyx::Machine {
 public:
  MvGreMappingEsemSm(const Pelto::Ptr<const TapAgg::CliConfig>& tapAggConfig, const Oyx::SmControl& duvoControl);

  const Pelto::Ptr<const TapAgg::CliConfig>& tapAggConfig() const { return tapAggConfig_; }
  const Pelto::Ptr<const MvGreEsemOutputState>& outputState() const { return constOutputState_; }

 private:
  using Key = typename Map::Key;
  using Mapping = typename Map::Mapping;

  void eventToPublicStream(const Key& key, const std::optional<Mapping>& mapping);

  const Pelto::Ptr<const TapAgg::CliConfig> tapAggConfig_;
  const Pelto::Ptr<MvGreEsemOutputState> outputState_ = std::make_shared<MvGreEsemOutputState>();
  const Pelto::Ptr<const MvGreEsemOutputState> constOutputState_ = outputState_;

  Oyx::Stream<Key, std::optional<Mapping>> publicStream_{*this, "publicStream", 0,
                                                         &MvGreMappingEsemSm::eventToPublicStream};
  Oyx::Output publicStreamOutput_{*this, "publicStreamOutput"};
};

using MvGreSwitchIdPortIdEsemSm = MvGreMappingEsemSm<MvGreSwitchIdPortIdMap>;
using MvGrePolicyIdEsemSm = MvGreMappingEsemSm<MvGrePolicyIdMap>;

extern template class MvGreMappingEsemSm<MvGreSwitchIdPortIdMap>;
extern template class MvGreMappingEsemSm<MvGrePolicyIdMap>;

}  // namespace Hardware::Duve::Mivo
