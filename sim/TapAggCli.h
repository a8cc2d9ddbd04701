#pragma once

#include "platform/entities/TapAgg.h"
#include "sim/Peer.h"

namespace Sim {

/// Stands in for the command line, of which a scenario writes only the settings: it raises `modeVersion` after each
/// edit of the TAP mode or of a TCAM profile, makes the two policy group configurations, gives a policy its kind
/// and its revisions their name, and changes a policy class's `kickTime` after every edit of its nexthop groups.
class TapAggCli : public Peer {
 public:
  explicit TapAggCli(Switch& sw);

 private:
  void kickOnEdit(const Pelto::Ptr<TapAgg::PmapGroupConfig>& groupConfig);
  void completePolicies(const Pelto::Ptr<PolicyMap::PolicyMapTypeConfig>& policies, PolicyMap::PolicyKind kind);
};

}  // namespace Sim
