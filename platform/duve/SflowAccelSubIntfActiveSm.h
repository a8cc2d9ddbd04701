#pragma once

#include "platform/framework/Reactor.h"

namespace Hardware::SflowAccel {
struct Runnability;
}  // namespace Hardware::SflowAccel
namespace Sflow {
struct Status;
}  // namespace Sflow

namespace Hardware::Duve {

/// Tells whether the accelerator samples sub-interfaces: it runs, and sFlow samples sub-interfaces as packets enter.
/// A machine that derives from it hears of each change through `onSflowAccelSubIntfChanged`.
class SflowAccelSubIntfActiveSm : public Qel::Reactor {
 public:
  SflowAccelSubIntfActiveSm(Pelto::Ptr<const Sflow::Status> sflowStatus,
                            Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability);
  ~SflowAccelSubIntfActiveSm() override;

  bool sflowAccelSubIntfEnabled() const { return enabled_; }

 protected:
  virtual void onSflowAccelSubIntfChanged(bool enabled) = 0;

 private:
  bool evaluate() const;
  void handleChange();

  const Pelto::Ptr<const Sflow::Status> sflowStatus_;
  const Pelto::Ptr<const SflowAccel::Runnability> sflowAccelRunnability_;
  bool enabled_;
};

}  // namespace Hardware::Duve
