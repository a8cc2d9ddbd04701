/*
 * Builds the postcard policy client in dependency order: its configuration and status, then the
 * ACL helper, then the client machine that takes all three along with the agent's shared TCAM
 * components.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/postcard/DuvePostcardPolicyAclHelper.h"
#include "DuveMivo/postcard/DuvePostcardPolicyClientSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/SharedHwShadow.h"
#include "platform/framework/EventLoop.h"

// The wiring of postcard telemetry.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startPostcard() {
  const DuvePostcardTelemetryMounts& postcard = mounts_->postcardMounts;
  // Asks with fapTypeUnknown, not with the managed family that startOperations uses for its own
  // list.
  const auto fapRevMajors = supportedFapRevMajors(*in_.duveSystemStatus, fapTypeUnknown);
  postcardClientConfigIs();
  postcardClientStatusIs();
  // Needs the client configuration made two steps above, and gets its interface set before the
  // client machine sees the helper.
  postcardPolicyAclHelperIs(postcardClientConfig(), postcard.postcardHwCapability)->activeIntfIs(phyIntfSetFactory());
  // The mounts pointer is formed from mounts_ and the address of its postcard member, so it refers
  // to that member and not to a copy.
  postcardClientSmIs(DuvePostcardPolicyClientSm::Inputs{
      .clientConfig = postcardClientConfig(),
      .clientStatus = postcardClientStatus(),
      .aclHelper = postcardPolicyAclHelper(),
      .postcardMounts = Pelto::Ptr<const DuvePostcardTelemetryMounts>(mounts_, &postcard),
      .duveStatus = in_.duveSystemStatus,
      .smcd = scsd(),
      .sharedHwShadow = sharedHwShadow(),
      .dbData = dbData(),
      .tcamGrantStatus = mounts_->tcamMounts.tcamGrantStatus,
      .tcamRequestDir = mounts_->tcamMounts.tcamRequestDir,
      .tcamWriter = tcamWriter(),
      .duveMivoStatus = mounts_->mivoStatus,
      .fapRevMajorList = fapRevMajors,
      .clock = Qel::activityManager()->clock(),
      .fapPortData = in_.fapPortData,
      .tcamDbManagerSm = tcamDbManagerSm(),
  });
}

}  // namespace Hardware::Duve::Mivo
