#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace TimestampKeyframe {

/// A keyframe profile: tool ports that use one carry their timestamps in keyframes on this VLAN.
struct Profile : Qel::Entity {
  QEL_ENTITY(Profile);
  QEL_KEY(Pelto::String, name);
  QEL_ATTR(U16, vlanId);
};

struct CliConfig : Qel::Entity {
  QEL_ENTITY(CliConfig);
  QEL_ENTITIES(Pelto::String, Profile, keyframeProfile);
};

/// The interfaces that use one profile.
struct ProfileIntfs : Qel::Entity {
  QEL_ENTITY(ProfileIntfs);
  QEL_KEY(Pelto::String, name);
  QEL_SET(Vorin::IntfId, destinationIntf);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Pelto::String, ProfileIntfs, profileIntfs);
  /// The name of the profile that each interface uses.
  QEL_MAP(Vorin::IntfId, Pelto::String, intfProfile);
};

}  // namespace TimestampKeyframe
