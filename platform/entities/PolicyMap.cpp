#include "platform/entities/PolicyMap.h"

#include "platform/framework/Reflection.h"

namespace PolicyMap {
namespace {

/// The action set's action if it has one, else the class's.
template <class A>
Pelto::Ptr<const A> chosen(const ClassAction& classAction, const NamedActionSet* set,
                           Qel::Attr<Pelto::Ptr<A>> NamedActionSet::*own) {
  return set && (set->*own)() ? (set->*own)() : classAction.action<A>();
}

template <class A, class T>
T valueOf(const Pelto::Ptr<const A>& action, Qel::Attr<T> A::*attribute) {
  return action ? ((*action).*attribute)() : T{};
}

}  // namespace

QEL_DEFINE(Action);
QEL_DEFINE(SetIdentityTag);
QEL_DEFINE(StripHeaderBytes);
QEL_DEFINE(SetHeaderRemove);
QEL_DEFINE(SetMacAddress);
QEL_DEFINE(Sample);
QEL_DEFINE(NamedActionSet);
QEL_DEFINE(ActionSet);
QEL_DEFINE(ClassAction);
QEL_DEFINE(PolicyMapSubConfig);
QEL_DEFINE(PolicyMapConfig);
QEL_DEFINE(PolicyMapTypeConfig);
QEL_DEFINE(Config);
QEL_DEFINE(ClassMapConfig);
QEL_DEFINE(ClassMapTypeConfig);
QEL_DEFINE(IntfConfig);

Bridging::IdentityTuple ClassAction::identityTag(const NamedActionSet* set) const {
  return valueOf(chosen(*this, set, &NamedActionSet::identityTagAction), &SetIdentityTag::identityTag);
}

Bridging::Dot1qStrip ClassAction::dot1qStrip(const NamedActionSet* set) const {
  return valueOf(chosen(*this, set, &NamedActionSet::stripHeaderAction), &StripHeaderBytes::stripHeaderInfo)
      .dot1qStrip();
}

Vorin::EthAddrTuple ClassAction::macAddress(const NamedActionSet* set) const {
  return valueOf(chosen(*this, set, &NamedActionSet::macAddressAction), &SetMacAddress::macAddress);
}

Bridging::Input::TapHeaderRemove ClassAction::headerRemove() const {
  return valueOf(action<SetHeaderRemove>(), &SetHeaderRemove::headerRemove);
}

Pelto::Ptr<const ClassAction> PolicyMapTypeConfig::classAction(const Pelto::String& policy,
                                                               const Pelto::String& className) const {
  const auto config = pmap(policy);
  return config && config->currCfg() ? config->currCfg()->classAction(className) : nullptr;
}

}  // namespace PolicyMap
