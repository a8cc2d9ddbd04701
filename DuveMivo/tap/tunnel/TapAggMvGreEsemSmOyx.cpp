#include "DuveMivo/tap/tunnel/TapAggMvGreEsemSmOyx.h"

#include "platform/framework/Reflection.h"
#include "platform/reactive/Input.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(MvGreEsemOutputState);

template <class Map>
MvGreMappingEsemSm<Map>::MvGreMappingEsemSm(const Pelto::Ptr<const TapAgg::CliConfig>& tapAggConfig,
                                            const Oyx::SmControl& duvoControl)
    : Machine({Map::className, "TapAggMvGreEsemSmOyx", Oyx::RunMode::synchronous}, duvoControl),
      tapAggConfig_(Oyx::required(tapAggConfig, "tapAggConfig()")) {
  input(Map::reactorName, tapAggConfig_).items(Map::map, publicStream_);
  publicStreamOutput_.after(publicStream_).whenInputsComplete([this] {
    TRACE(9, " Input scans for publicStream complete");
    outputState_->publicStreamReadyIs(true);
  });
}

// A VLAN of 0 comes out as the value 0, as a mapping that is gone does: both delete the entry.
template <class Map>
void MvGreMappingEsemSm<Map>::eventToPublicStream(const Key& key, const std::optional<Mapping>& mapping) {
  TRACE(7, "publicStream = from( tapAggConfig.{}[] ): {}={} optMapping={}", Map::mapName, Map::keyName, key,
        mapping ? Qel::format("Optional( {} )", *mapping) : Pelto::String("None"));
  const MvGreEsemValue value = MvGreEsemValue::esemValueFromVlanId(mapping ? mapping->vlan : Bridging::VlanIdOrNone());
  into("publicStreamOutput")
      .write(outputState_->publicStreamOutput, PublicStreamOutput{true, Map::esemKey(key), value});
}

template class MvGreMappingEsemSm<MvGreSwitchIdPortIdMap>;
template class MvGreMappingEsemSm<MvGrePolicyIdMap>;

}  // namespace Hardware::Duve::Mivo
