#pragma once

#include "platform/entities/VazaVivo.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::DuveTunnel {

/// An in-LIF feature of one interface on one TCAM.
struct InLifFeatureKey {
  Vorin::IntfId intf;
  Duve::SystemTcamId tcamId;
  VazaVivo::InLifFeatureType featureType = VazaVivo::lifFeatureNone;

  QEL_FIELDS(intf, tcamId, featureType);
  auto operator<=>(const InLifFeatureKey&) const = default;
};

struct InLifFeatureRequest {
  InLifFeatureKey key;
  /// What the feature's TCAM rule is told; its meaning is the feature's.
  U32 policyId = 0;

  QEL_FIELDS(key, policyId);
  bool operator==(const InLifFeatureRequest&) const = default;
  auto operator<=>(const InLifFeatureRequest&) const = default;
};

enum InLifFeatureResult : U8 { inLifResultUnknown = 0, inLifResultProgrammed = 1, inLifResultFailed = 2 };

struct InLifFeatureResponse {
  /// The policy that was programmed.
  U32 policyId = 0xFFFFFFFF;
  InLifFeatureResult status = inLifResultUnknown;

  QEL_FIELDS(policyId, status);
  bool operator==(const InLifFeatureResponse&) const = default;
};

/// One client's requests. Each writer keeps to keys of its own feature type.
struct InLifFeatureRequestDir : Qel::Entity {
  QEL_ENTITY(InLifFeatureRequestDir);
  QEL_MAP(InLifFeatureKey, InLifFeatureRequest, request);

  /// Stores the request under its own key.
  void requestIs(const InLifFeatureRequest& value) { request.is(value.key, value); }
};

/// The service's answers.
struct InLifFeatureStatus : Qel::Entity {
  QEL_ENTITY(InLifFeatureStatus);
  QEL_MAP(InLifFeatureKey, InLifFeatureResponse, response);
};

}  // namespace Hardware::DuveTunnel
