#pragma once

#include "platform/statedb/CAgent.h"

namespace Hardware::Duve::Mivo {

/// The root object of the plug-in, which the agent's process creates by name.
class DuveMivoAgent : public AgentBase::CAgent {
  QEL_TYPE(DuveMivoAgent, AgentBase::CAgent);

  explicit DuveMivoAgent(Pelto::String name) : CAgent(std::move(name)) {}

 private:
  void doInit() override;
  void doMountsComplete(Vantry::MountStatus mountStatus, const Pelto::Ptr<Vantry::EntityManager>&) override;
};

}  // namespace Hardware::Duve::Mivo
