#pragma once

#include "platform/nox/NoxSamplePolicySm.h"

namespace Hardware::Duve::Mivo {

/// The physical interfaces on which postcard policies can be programmed now.
struct PhyIntfSet : Qel::Entity {
  QEL_ENTITY(PhyIntfSet);
  QEL_SET(Vorin::IntfId, intf);
};

inline Pelto::Ptr<PhyIntfSet> phyIntfSetFactory() { return std::make_shared<PhyIntfSet>(); }

/// What the rules client asks of the postcard hardware: which interfaces can take a policy. A LAG always can; its
/// members are never active, so it gets nothing.
class DuvePostcardPolicyAclHelper : public NoxPostcardTelemetry::NoxPostcardPolicyAclHelper {
 public:
  using NoxPostcardPolicyAclHelper::NoxPostcardPolicyAclHelper;

  const Pelto::Ptr<PhyIntfSet>& activeIntf() const { return activeIntf_; }
  void activeIntfIs(Pelto::Ptr<PhyIntfSet> set) { activeIntf_ = std::move(set); }

  bool intfExists(Vorin::IntfId intf) const override;

 private:
  Pelto::Ptr<PhyIntfSet> activeIntf_;
};

/// The rules client's policy machine for postcards, which looks at an interface again whenever it becomes active or
/// stops being so.
class DuvePostcardSamplePolicySm : public SamplePolicy::NoxSamplePolicySm {
 public:
  DuvePostcardSamplePolicySm(Inputs inputs, Pelto::Ptr<const PhyIntfSet> activeIntf);

  const Pelto::Ptr<const PhyIntfSet>& activeIntf() const { return activeIntf_; }

 protected:
  void watchConfiguration() override;

 private:
  void watchActiveIntf();

  const Pelto::Ptr<const PhyIntfSet> activeIntf_;
};

}  // namespace Hardware::Duve::Mivo
