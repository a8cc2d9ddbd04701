/*
 * Gives an agent's work an owner of its own and takes it down in two steps: cancel and announce
 * the end, then release what was made while writes are ignored. Both `end` and the destructor
 * finish by checking that no claim is left.
 */
#include "platform/statedb/Operations.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Process.h"
#include "platform/framework/Reflection.h"
#include "platform/statedb/Database.h"

namespace AgentBase {
namespace {

void checkNothingOutlives(const Operations& operations) {
  QEL_ASSERT(operations.claimCount() == 0,
             operations.claimCount() << " subscriptions, tasks, timers or command callbacks outlive the operations "
                                        "that made them: a reference cycle, or a holder outside them");
}

}  // namespace

Operations::Operations() : Owner(&Process::current()) {}

Operations::~Operations() { checkNothingOutlives(*this); }

void Operations::run(const std::function<void()>& block) {
  const Scope scope(this);
  block();
}

void Operations::kill() {
  cancel();
  killed_ = true;
  Vantry::Database::current().service<AgentEvents>()->operationsEnded.raise({});
}

void Operations::end(const std::vector<const Qel::Entity*>& kept, const std::function<void()>& release) {
  // A second `kill` would raise `operationsEnded` again.
  if (!killed_) {
    kill();
  }
  Vantry::Database& database = Vantry::Database::current();
  std::vector<const Qel::Entity*> frozen = database.entities();
  frozen.insert(frozen.end(), kept.begin(), kept.end());
  {
    // The inner block closes before the claims are counted. Its scope goes first and the freeze
    // last, so writes are ignored throughout the release.
    const Qel::Freeze freeze(frozen);
    const Scope scope(this);
    release();
  }
  checkNothingOutlives(*this);
}

}  // namespace AgentBase
