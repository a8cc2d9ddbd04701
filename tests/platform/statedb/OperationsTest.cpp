#include "platform/entities/DuveStatus.h"
#include "platform/statedb/AgentCommand.h"
#include "platform/statedb/Database.h"
#include "platform/statedb/Operations.h"
#include "tests/support/Fixtures.h"

namespace {

class Operations : public ProcessTest {
 protected:
  Vantry::Database database;
  std::string heard;
};

// What operations made stops at once when they are cancelled, or their process is; what the process made goes on.
TEST_F(Operations, StopOnTheirOwnOrWithTheirProcess) {
  Qel::Attr<int> value;
  AgentBase::Operations first;
  AgentBase::Operations second;
  std::vector<Pelto::Subscription> subscriptions;
  const auto listen = [&](char name) { subscriptions.push_back(value.onChange([&, name] { heard += name; })); };
  {
    const Pelto::Owner::Scope asProcess(&process);
    listen('p');
  }
  first.run([&] { listen('1'); });
  second.run([&] { listen('2'); });
  value.is(1);
  first.cancel();
  value.is(2);
  process.cancel();
  value.is(3);
  EXPECT_EQ(heard, "p12p2");
  subscriptions.clear();
}

// Their end is a kill of their own: the switch's services hear of it before anything is released, nothing that the
// releases write reaches the state database or what the agent keeps beyond them, and no callback of theirs runs, also
// for what the releases may write, such as what the operations alone hold.
TEST_F(Operations, EndAsAKillDoes) {
  const auto mounted = database.entity<Hardware::Duve::AgentRunnability>("hardware/duve/agentRunnability");
  const auto kept = std::make_shared<Hardware::Duve::AgentRunnability>();
  Qel::Attr<int> own;
  const auto services = database.service<AgentBase::AgentEvents>()->operationsEnded.onEvent(
      [&](const AgentBase::AgentEvents::OperationsEnded&) { heard += "ended "; });
  AgentBase::Operations operations;
  Pelto::Subscription subscription;
  operations.run([&] { subscription = own.onChange([&] { heard += "heard "; }); });

  operations.end({kept.get()}, [&] {
    heard += "released ";
    mounted->runnableIs(true);
    kept->runnableIs(true);
    own.is(1);
    subscription = {};
  });
  EXPECT_EQ(heard, "ended released ");
  EXPECT_EQ(own(), 1);
  EXPECT_FALSE(mounted->runnable());
  EXPECT_FALSE(kept->runnable());
  kept->runnableIs(true);
  EXPECT_TRUE(kept->runnable());
}

// Killed first, so that the services drop at once what the operations queued, they hear of it once: their end later
// only releases, as frozen as ever.
TEST_F(Operations, EndAfterAKillOnlyReleases) {
  const auto mounted = database.entity<Hardware::Duve::AgentRunnability>("hardware/duve/agentRunnability");
  const auto services = database.service<AgentBase::AgentEvents>()->operationsEnded.onEvent(
      [&](const AgentBase::AgentEvents::OperationsEnded&) { heard += "ended "; });
  Qel::Attr<int> own;
  AgentBase::Operations operations;
  Pelto::Subscription subscription;
  operations.run([&] { subscription = own.onChange([&] { heard += "heard "; }); });

  operations.kill();
  own.is(1);
  EXPECT_EQ(heard, "ended ");
  operations.end({}, [&] {
    heard += "released ";
    mounted->runnableIs(true);
    subscription = {};
  });
  EXPECT_EQ(heard, "ended released ");
  EXPECT_FALSE(mounted->runnable());
}

// A command callback answers as the operations that registered it, and once they are cancelled the command is closed
// unanswered, as a dead process answers none.
TEST_F(Operations, AnswerTheirCommandsAsThemselvesAndNoneOnceCancelled) {
  struct Echo : Agent::AgentCommandCallback {
    Echo() : AgentCommandCallback("", "echo") {}
    void handleCommand(U32 socket, const Pelto::String&) override {
      Agent::writeAnswer(socket, Pelto::Owner::running() == claim().owner() ? "as its owner" : "as another");
      Agent::closeSocket(socket);
    }
  };
  Agent::AgentCommandRequestDirSm dir;
  AgentBase::Operations operations;
  operations.run([&] { dir.agentCommandCallbackIs(std::make_shared<Echo>()); });
  const auto ask = [&] {
    const Agent::CommandChannel channel;
    const Pelto::Owner::Scope asProcess(&process);
    dir.handleRequest("echo", "", channel.socket());
    EXPECT_TRUE(channel.closedByAgent());
    return channel.answer();
  };
  EXPECT_EQ(ask(), "as its owner");
  operations.cancel();
  EXPECT_EQ(ask(), "");
  dir.agentCommandCallbackDelAll();
}

}  // namespace
