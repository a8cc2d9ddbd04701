/*
 * Builds the agent's log messages at compile time. Each MESSAGE line makes two constants: a record
 * with the name, texts and severity, and a handle that ties this record to a rate limit. Callers
 * pass the handle to the log call with arguments that must match the format's placeholders in
 * number, order and type. The header has to be included here: its extern declarations give the
 * constexpr handles external linkage, and without them each handle would be private to this file
 * and its users would not link.
 */
#include "DuveMivo/common/Messages.h"

// Operators and their tools match on these names, texts and severities, so they stay as they are, odd spacing included.
// A message that reports a cleared failure has the severity of the failure.

namespace Hardware::Duve::Mivo {
namespace {

// These are the syslog severity numbers, where a lower number is more severe.
enum Severity : U32 { error = 3, warning = 4, informational = 6 };

// Stands in the action field of messages that ask nothing of the operator, and of some whose
// explanation already holds the advice.
constexpr const char* noAction = Qel::LogDescriptor::noAction;
// Shared by the TCAM messages that set their own rate limit, so a change here moves all of them
// together.
constexpr Qel::Seconds tcamInterval = 15;

}  // namespace

/// What follows the recommended action is the message's rate limit.
#define MESSAGE(name, severity, format, explanation, action, ...)                           \
  constexpr Qel::LogDescriptor name##_RECORD{#name, format, explanation, action, severity}; \
  constexpr Qel::LogHandle name { .descriptor = name##_RECORD, __VA_ARGS__ }

// The handle's identifier also becomes the logged name through #name, so renaming a handle changes
// what tools see. With nothing after the action, as here, the handle's rate limit members keep
// their defaults.
MESSAGE(MIRRORING_ACL_FWD_DROP_NOT_SUPPORTED, warning,
        "ACL not supported on the forwarding drop destination of session %s",
        "Forwarding drop mirroring sessions do not support ACLs. ACL will be ignored.", noAction);

// The last placeholder follows a full stop, so it takes a complete sentence of further detail,
// after the session and the chip.
MESSAGE(MIRRORING_TRUNCATION_NOT_SUPPORTED, warning,
        "Truncation is not supported on monitor session %s's source ports that are on forwarding chip %s. %s",
        "Truncation in monitor sessions is not supported on this forwarding chip.", noAction);

// The arguments run from interface to session, with the detail in parentheses between them.
// Timestamp and truncation are both configured, and the truncation wins.
MESSAGE(MIRRORING_TIMESTAMP_WITH_TRUNCATE_NOTSUPPORTED, warning,
        "Timestamping on interface %s (%s) does not work with truncation configured on mirror session %s.",
        "The truncation of the mirrored packet will cause the timestamp to be lost.",
        "Disable truncation on mirror session.");

// The number is the current limit on sessions, not the count in use.
MESSAGE(MIRRORING_NOSESSIONGROUPS, warning,
        "Insufficient hardware resources to allocate mirror session %s. The current limit on the number of mirror "
        "sessions is %d.",
        "It is not possible to program the mirror session in hardware due to lack of hardware resources.",
        "Use fewer mirror sessions.");

// Reports that the condition of DUVE_INGRESS_SFLOW_SUBINTF_HW_RESOURCE_FULL has ended. Neither of
// the two takes an argument, as they speak for the whole switch and not for one subinterface.
MESSAGE(DUVE_INGRESS_SFLOW_SUBINTF_HW_RESOURCE_NORMAL, error, "Ingress sFlow on subinterfaces is now active",
        "The switch was able to program ingress sFlow on subinterfaces in hardware.", noAction);

MESSAGE(DUVE_INGRESS_SFLOW_SUBINTF_HW_RESOURCE_FULL, error,
        "Ingress sFlow on subinterfaces is inactive because the maximum number of monitor sessions have already been "
        "configured",
        "When the maximum number of monitor sessions have been configured, ingress sFlow on subinterfaces cannot be "
        "programmed into hardware.",
        "Reduce the number of configured monitor sessions.");

// Like the conflict message that it clears, it names the parent interface, so one message covers
// all subinterfaces of that parent.
MESSAGE(DUVE_INGRESS_SAMPLING_SUBINTF_NO_CONFLICT, warning,
        "Ingress sampling is no longer in conflict with parent interface %s and its subinterfaces",
        "The ingress sampling configuration is no longer enabled on both the parent interface and its subinterfaces.",
        noAction);

// The remedy is part of the explanation, which is why the action is noAction.
MESSAGE(DUVE_INGRESS_SAMPLING_SUBINTF_CONFLICT, warning,
        "Ingress sampling is inactive on subinterfaces of %s because it is already enabled on the parent interface.",
        "If Ingress sampling is enabled on both the parent interface and any of its subinterfaces, it stays active on "
        "the parent interface and inactive on the subinterfaces.Disable ingress sampling on the parent interface or "
        "its subinterfaces to avoid the conflict.",
        noAction);

// Takes the same three arguments in the same order as the message for a missing recirculation
// port, so the two can be matched up. The last two are joined by a dot: "Fap1" and 0 would read
// "Fap1.0".
MESSAGE(DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NORMAL, error,
        "Egress sFlow interface %s configured on %s.%d has been programmed in hardware",
        "The switch was able to program interface for egress sFlow", noAction);

// Recirculation ports are needed for each FAP and core, so an interface may lack one on one core
// and have it on another; hence the location in the text.
MESSAGE(DUVE_EGRESS_SFLOW_INTERFACE_RECIRC_PORT_NOT_AVAILABLE, error,
        "No recirculation port available for egress sFlow interface %s on %s.%d",
        "Each FAP and core with a configured egress sFlow interface requires a recirculation port for sampling to "
        "occur on that interface",
        "A recirculation port must be freed on this FAP and core");

MESSAGE(DUVE_EGRESS_SFLOW_INTERFACE_NORMAL, error, "Egress sFlow on interface %s has been programmed in hardware",
        "The switch was able to program interface for egress sFlow", noAction);

// The cause is a clash in the configuration and not a shortage: egress mirroring takes precedence
// over egress sFlow on the same interface.
MESSAGE(DUVE_EGRESS_SFLOW_INTERFACE_NOT_ACTIVE, error,
        "Egress sFlow on interface %s is not active while the interface is used as a source for egress mirroring",
        "When an interface is configured as a source for egress mirroring, egress sFlow will not work on the same "
        "interface",
        "Remove the egress mirroring configuration on this interface");

MESSAGE(DUVE_EGRESS_SFLOW_HW_RESOURCE_NORMAL, error, "Egress sFlow has been programmed in hardware",
        "The switch was able to program egress sFlow in hardware.", noAction);

// Concerns egress sFlow as a whole, where DUVE_EGRESS_SFLOW_INTERFACE_NOT_ACTIVE concerns a single
// interface.
MESSAGE(DUVE_EGRESS_SFLOW_HW_RESOURCE_FULL, error,
        "Egress sFlow is inactive because the maximum number of monitor sessions have already been configured",
        "When the maximum number of monitor sessions have been configured, egress sFlow cannot be programmed into "
        "hardware.",
        "Reduce the number of configured monitor sessions.");

MESSAGE(MIRRORING_EGRESS_HARDWARE_RESOURCE_NORMAL, error,
        "Egress mirroring for monitor session %s configured for congestion mirroring is active.",
        "The switch was able to program the monitor session configured for congestion mirroring.", noAction);

// Egress ACL and congestion mirroring sessions count against one limit, so the action tells the
// operator to reduce either kind. The session comes first and the limit second.
MESSAGE(MIRRORING_EGRESS_HARDWARE_RESOURCE_LIMIT_EXCEEDED, error,
        "Egress mirroring for monitor session %s configured for congestion mirroring is inactive because it exceeds "
        "the maximum number of %d supported egress ACL or congestion mirroring sessions.",
        "Additional egress ACL or congestion mirroring configuration will not be programmed in hardware while the "
        "hardware limit is exceeded.",
        "Reduce the number of configured monitor sessions included in egress ACLs or monitor sessions for congestion "
        "mirroring.");

// Needs the ACL's name besides the session's, since the state is reported for a session as used in
// a given egress ACL.
MESSAGE(MIRRORING_EGRESS_ACL_SESSION_NORMAL, error,
        "ACL based mirroring for monitor session %s configured in egress ACL %s is active.",
        "The switch was able to program the monitor session configured in the egress ACL.", noAction);

// The limit is the last argument, after the session and the ACL.
MESSAGE(MIRRORING_EGRESS_ACL_SESSION_LIMIT_EXCEEDED, error,
        "ACL based mirroring for monitor session %s configured in egress ACL %s is inactive, because it exceeds the "
        "maximum number of supported egress ACL mirroring sessions %d.",
        "Additional egress ACL or congestion mirroring configuration will not be programmed in hardware while the "
        "hardware limit is exceeded.",
        "Reduce the number of configured monitor sessions included in egress ACLs or monitor sessions for congestion "
        "mirroring.");

// The action lists three users of TX sessions: tx sources, egress ACLs and congestion mirroring.
// Going over the limit stops only the session's TX mirroring, as the text says nothing of its
// other directions.
MESSAGE(MIRRORING_TX_DIR_SESSION_LIMIT_EXCEEDED, error,
        "TX mirroring for monitor session %s is inactive, because it exceeds the maximum number of supported TX "
        "mirroring sessions %d.",
        "When the maximum number of supported TX mirroring sessions is exceeded, TX mirroring config in newly created "
        "monitor sessions is not programmed into hardware.",
        "Reduce the number of configured monitor sessions with tx source interface, or monitor sessions included in "
        "egress ACLs or monitor sessions for congestion mirroring.");

// Here the whole session is inactive, and the explanation limits this to newly created ones. It is
// a warning, while the TX limit is an error.
MESSAGE(MIRRORING_SESSION_LIMIT_EXCEEDED, warning,
        "Monitor session %s is inactive, because it exceeds the maximum number of supported monitor sessions %d",
        "When the maximum number of supported monitor sessions is exceeded, newly created monitor sessions are not "
        "programmed into hardware.",
        "Reduce the number of configured monitor sessions.");

// The feature's name is the only argument, so the same text serves whichever feature runs out of
// TCAM space.
MESSAGE(TCAM_HARDWARE_RESOURCE_FULL, error, "Hardware resources are insufficient to program %s feature.",
        "The switch is unable to program the feature due to insufficient hardware resources. The feature might not "
        "work correctly.",
        "Free up some TCAM banks or ACLs to get TCAM resources to accommodate the entries for the feature");

// The first argument is the finding itself, placed before the profile and the location. The
// designated initialisers must stay in the order in which the handle declares its members, or the
// code does not compile.
MESSAGE(TCAM_PROGRAMMING_WARNING, warning, "%s in TCAM profile %s on %s",
        "Configurations in the user TCAM profile are ignored", noAction, .interval = tcamInterval, .burst = 1,
        .rateLimitArgsMask = 2);

// Has a burst of 3, where the other TCAM messages that set a burst have 1.
MESSAGE(TCAM_ACTION_NOT_AVAILABLE, warning,
        "The %s action required to support the %s feature is not present in the TCAM profile configured on %s",
        "A setting requires an action that is not present in the corresponding feature's definition. The feature will "
        "not work correctly.",
        "Add the action to the correct feature in the TCAM profile.", .interval = tcamInterval, .burst = 3,
        .rateLimitArgsMask = 2);

// The two placeholders after the full stop take free text; an empty string there just leaves
// trailing spaces.
MESSAGE(TCAM_FEATURE_NOT_SUPPORTED, warning,
        "The %s feature is not supported in the TCAM profile programmed on %s. %s %s",
        "The feature's TCAM rules were not programmed in the hardware",
        "Please use a TCAM profile that supports this feature", .interval = tcamInterval, .burst = 1,
        .rateLimitArgsMask = 2);

// The parentheses take the reason for the failure. Unlike the warnings around it, it reports that
// the profile itself did not get into the chip.
MESSAGE(TCAM_PROGRAMMING_FAILURE, error, "Failed to program configured TCAM profile %s on %s (%s)",
        "Switch ASIC cannot be programmed with the user defined profile", "Reconfigure hardware tcam");

MESSAGE(TCAM_KEY_FIELD_INCORRECT, warning, "The %s key field included in feature '%s' is incorrect.",
        "This key field may match on random packet contents and result in unexpected matches.",
        "Remove the key field from the feature in the TCAM profile", .interval = tcamInterval, .burst = 1,
        .rateLimitArgsMask = 3);

// A rule that loses a field matches more than was configured. If two rules differ only in that
// field, they become the same match and the first hides the second.
MESSAGE(MATCH_RULE_FIELD_UNAVAILABLE, informational,
        "The %s field configured in the %s rule in %s is not present in the TCAM key.",
        "This field will not be programmed in the TCAM and this may have side effects such as false positives and "
        "shadowing of more specific rules. Remove the field from the rule or add the field to the TCAM key.",
        noAction, .interval = tcamInterval, .burst = 1, .rateLimitArgsMask = 3);

// The limit counts different UDP ports, not collectors. With a limit of 2, collectors on ports
// 6343, 6343 and 7000 all fit, and one added on 7001 is inactive.
MESSAGE(
    SFLOW_HARDWARE_COLLECTOR_UDP_PORT_LIMIT_EXCEEDED, warning,
    "Sflow collector %s in VRF %s is inactive, because it exceeds the maximum supported number of unique UDP ports %d.",
    " When the maximum supported number of unique collector's UDP ports is exceeded, newly added sflow collector "
    "config is not programmed into hardware.",
    " Reduce the number of unique collector's UDP ports.");

// The setting is accepted but waits for a restart, whereas SFLOW_HARDWARE_UNSUPPORTED_FEATURE
// tells of one that acceleration ignores.
MESSAGE(SFLOW_HARDWARE_FEATURE_NEEDS_RESTART, informational,
        "Need a system restart to activate hardware-accelerated sFlow feature: %s",
        "The configured sFlow extension requires a system restart to take effect with hardware-accelerated sFlow.",
        "Restart the system");

MESSAGE(SFLOW_HARDWARE_UNSUPPORTED_FEATURE, informational,
        "Ignoring unsupported feature with hardware-accelerated sFlow: %s",
        "The configured sFlow extension or advanced capability is not supported with hardware-accelerated sFlow and "
        "will only take effect with software sFlow.",
        noAction);

// The argument completes the sentence after "because", so it has to be a clause. Here acceleration
// is given up altogether, not just one feature.
MESSAGE(SFLOW_HARDWARE_FALLBACK_TO_SOFTWARE, informational,
        "Switching from hardware-accelerated to software sFlow because %s",
        "The system is falling back to software sFlow because hardware-accelerated sFlow is incompatible with the "
        "current configuration.",
        noAction);

// One unsupported nexthop-group keeps the whole policy-map out, so the text names the policy-map
// first, then the group and its type.
MESSAGE(TAPAGG_NEXTHOP_GROUP_TYPE_UNSUPPORTED, error,
        "The Tap Aggregation policy-map %s cannot be installed because it is configured to use an unsupported "
        "nexthop-group %s of type %s.",
        "The Tap Aggregation policy-map only supports nexthop-group of type GRE and MVGRE.",
        "Update the Tap Aggregation policy-map to use nexthop-group of type GRE or MVGRE.");

// Timestamping wins over the feature named in quotes; the traffic still flows, without that
// feature's changes.
MESSAGE(TAPAGG_TIMESTAMP_FEATURE_OVERRIDE, warning,
        "\"%s\" feature disabled on %s due to shared resources with timestamping.",
        "Traffic will contain a timestamp, but will not be further modified as would be applicable by the disabled "
        "feature(s).",
        "Timestamping can be disabled on the relevant interface(s), if preferred.");

// The Fap is passed as a number here, not as a name. Tap interfaces matter to the remedy because
// their forwarding rules toward truncating tool ports can use up the resource on their own Fap.
MESSAGE(DATAPLANE_TRUNCATION_RESOURCE_FULL, warning,
        "Hardware resources are insufficient to enable truncation for group %s on Fap %d",
        "The switch is unable to program tap aggregation truncation for group %s on Fap %d due to insufficient "
        "hardware resources.",
        "It may happen if tap interfaces on the same Fap have forwarding rules toward tool interfaces on which egress "
        "truncation is turned on. Try to turn off egress truncation on the tool ports or remove the forwarding rules "
        "from the tap interfaces.");

}  // namespace Hardware::Duve::Mivo
