#pragma once

#include "platform/framework/Entity.h"

namespace Classification {

/// The bits of a checksum, or of an IPv4 identification, that a sampled packet carries: those of `value` under `mask`.
struct TcpUdpCheckSumOrIpId : Qel::Entity {
  QEL_ENTITY(TcpUdpCheckSumOrIpId);
  QEL_ATTR(U16, value);
  QEL_ATTR(U16, mask);
};

/// Named sets of fields that policies may match on. Postcard telemetry uses none.
struct FieldSetConfig : Qel::Entity {
  QEL_ENTITY(FieldSetConfig);
};

inline Pelto::Ptr<FieldSetConfig> fieldSetConfigFactory(const Pelto::String& name) {
  return std::make_shared<FieldSetConfig>(name);
}

}  // namespace Classification
