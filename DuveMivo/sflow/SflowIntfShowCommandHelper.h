#pragma once

#include <map>

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
class DuveMivoCommonData;
class SflowBaseSm;

/// Serves "sflow": the ports that the registered sFlow machines sample, with their codes, go to a read-back of one
/// FAP's sampling commands, which answers on the command's socket and closes it.
class SflowIntfShowCommandHelper : public Qel::Entity {
 public:
  SflowIntfShowCommandHelper(Pelto::Ptr<const DuveMivoCommonData> smcd,
                             Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper);
  ~SflowIntfShowCommandHelper() override;

  /// Registers a machine under a name, in place of an earlier one; null removes the name.
  void sflowSmIs(const Pelto::String& name, const Pelto::Ptr<const SflowBaseSm>& sm);
  Pelto::Ptr<const SflowBaseSm> sflowSmDel(const Pelto::String& name);
  void sflowSmDelAll() { sflowSm_.clear(); }

  void showSflow(U32 socket, FapId fapId, U16 reqNum) const;

 private:
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;
  const Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper_;
  std::map<Pelto::String, Pelto::Ptr<const SflowBaseSm>> sflowSm_;
};

}  // namespace Hardware::Duve::Mivo
