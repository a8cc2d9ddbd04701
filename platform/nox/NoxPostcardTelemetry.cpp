/*
 * Compares ACL rules by content, so that a rebuilt policy counts as changed only when its rules
 * differ, and passes the hardware's answers to the registered handler.
 */
#include "platform/nox/NoxPostcardTelemetry.h"

#include "platform/framework/Reflection.h"

namespace NoxPostcardTelemetry {

QEL_DEFINE(PostcardTelemetryRulesClientSmConfig);
QEL_DEFINE(PostcardTelemetryRulesClientSmStatus);

// `sampleDataAndMask` is compared by pointer: two objects with equal bits do not match.
bool RuleFilter::equalMatch(const RuleFilter& other) const {
  return sourcePrefix == other.sourcePrefix && destinationPrefix == other.destinationPrefix &&
         ipProtocol == other.ipProtocol && sourcePort == other.sourcePort && destinationPort == other.destinationPort &&
         tcpFlags == other.tcpFlags && tcpFlagsMask == other.tcpFlagsMask &&
         sampleDataAndMask == other.sampleDataAndMask;
}

// A rule without a filter equals no rule, not even itself. Actions are equal if both are null or
// both hold the same set.
bool RuleConfig::operator==(const RuleConfig& other) const {
  const auto sameAction = [&] {
    return ruleAction && other.ruleAction ? *ruleAction == *other.ruleAction : ruleAction == other.ruleAction;
  };
  return name == other.name && ruleFilter && other.ruleFilter && ruleFilter->equalMatch(*other.ruleFilter) &&
         sameAction();
}

// Leaves out the name and the interfaces, so a policy that only gains or loses interfaces still
// has the same rules.
bool PostcardTelemetryAclConfig::sameRules(const PostcardTelemetryAclConfig& other) const {
  return aclType == other.aclType && std::ranges::equal(rule, other.rule, [](const auto& one, const auto& two) {
           return one.first == two.first && *one.second == *two.second;
         });
}

Pelto::String NoxPostcardPolicyAclHelper::updatePolicyStatus(PostcardTelemetryRulesClientSmStatusType statusType,
                                                             const Pelto::String& status) {
  if (statusHandler_) {
    statusHandler_(statusType, status);
  }
  return {};
}

}  // namespace NoxPostcardTelemetry
