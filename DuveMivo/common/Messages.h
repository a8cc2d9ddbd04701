#pragma once

#include "platform/framework/Log.h"

// The agent's syslog messages. Messages.cpp holds their texts; `Qel::log(MESSAGE, arguments...)` raises one. The rate
// limit belongs to the handle, so a source file that raises a message which other files raise too logs through a copy
// of its own (`static const Qel::LogHandle tcamFull = TCAM_HARDWARE_RESOURCE_FULL;`), and its occurrences do not
// silence theirs.

namespace Hardware::Duve::Mivo {

// Mirroring configuration.
extern const Qel::LogHandle MIRRORING_ACL_FWD_DROP_NOT_SUPPORTED;
extern const Qel::LogHandle MIRRORING_TRUNCATION_NOT_SUPPORTED;
extern const Qel::LogHandle MIRRORING_TIMESTAMP_WITH_TRUNCATE_NOTSUPPORTED;
extern const Qel::LogHandle MIRRORING_NOSESSIONGROUPS;

// sFlow.
extern const Qel::LogHandle DUVE_INGRESS_SFLOW_SUBINTF_HW_RESOURCE_NORMAL;
extern const Qel::LogHandle DUVE_INGRESS_SFLOW_SUBINTF_HW_RESOURCE_FULL;
extern const Qel::LogHandle DUVE_INGRESS_SAMPLING_SUBINTF_NO_CONFLICT;
extern const Qel::LogHandle DUVE_INGRESS_SAMPLING_SUBINTF_CONFLICT;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NORMAL;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NOT_AVAILABLE;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_INTERFACE_NORMAL;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_INTERFACE_NOT_ACTIVE;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_HW_RESOURCE_NORMAL;
extern const Qel::LogHandle DUVE_EGRESS_SFLOW_HW_RESOURCE_FULL;

// Mirroring resources and sessions.
extern const Qel::LogHandle MIRRORING_EGRESS_HARDWARE_RESOURCE_NORMAL;
extern const Qel::LogHandle MIRRORING_EGRESS_HARDWARE_RESOURCE_LIMIT_EXCEEDED;
extern const Qel::LogHandle MIRRORING_EGRESS_ACL_SESSION_NORMAL;
extern const Qel::LogHandle MIRRORING_EGRESS_ACL_SESSION_LIMIT_EXCEEDED;
extern const Qel::LogHandle MIRRORING_TX_DIR_SESSION_LIMIT_EXCEEDED;
extern const Qel::LogHandle MIRRORING_SESSION_LIMIT_EXCEEDED;

// TCAM profiles and resources.
extern const Qel::LogHandle TCAM_HARDWARE_RESOURCE_FULL;
extern const Qel::LogHandle TCAM_PROGRAMMING_WARNING;
extern const Qel::LogHandle TCAM_ACTION_NOT_AVAILABLE;
extern const Qel::LogHandle TCAM_FEATURE_NOT_SUPPORTED;
extern const Qel::LogHandle TCAM_PROGRAMMING_FAILURE;
extern const Qel::LogHandle TCAM_KEY_FIELD_INCORRECT;
extern const Qel::LogHandle MATCH_RULE_FIELD_UNAVAILABLE;

// Accelerated sFlow.
extern const Qel::LogHandle SFLOW_HARDWARE_COLLECTOR_UDP_PORT_LIMIT_EXCEEDED;
extern const Qel::LogHandle SFLOW_HARDWARE_FEATURE_NEEDS_RESTART;
extern const Qel::LogHandle SFLOW_HARDWARE_UNSUPPORTED_FEATURE;
extern const Qel::LogHandle SFLOW_HARDWARE_FALLBACK_TO_SOFTWARE;

// TAP aggregation.
extern const Qel::LogHandle TAPAGG_NEXTHOP_GROUP_TYPE_UNSUPPORTED;
extern const Qel::LogHandle TAPAGG_TIMESTAMP_FEATURE_OVERRIDE;
extern const Qel::LogHandle DATAPLANE_TRUNCATION_RESOURCE_FULL;

}  // namespace Hardware::Duve::Mivo
