/*
 * Drives machines built on Oyx::Machine through the cases where timing matters: scans that yield,
 * restarts onto old output, replaced inputs and destruction midway. CopySm carries the config's
 * entries through streams into a status entity and logs its handler calls in events, so that tests
 * can compare both the resulting status and the order of calls. The fixture fills config, leaves
 * status empty and makes the machine only in create(), so stale status and a yield policy meant
 * for the first scan must be in place before that call. StoreSm instead waits for an explicit
 * start().
 */
#include "host/Yaml.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Reflection.h"
#include "platform/reactive/Input.h"
#include "platform/reactive/Oyx.h"
#include "tests/support/Fixtures.h"

namespace Teams {

using Pelto::Ptr;
using Pelto::String;

struct Roster : Qel::Entity {
  QEL_ENTITY(Roster);
  QEL_SET(U32, player);
};
struct Team : Qel::Entity {
  QEL_ENTITY(Team);
  QEL_ATTR(U32, rank);
  // May be null: team b of the fixture has no roster, so it sends a rank event but no player
  // events.
  QEL_ATTR(Ptr<Roster>, roster);
};
struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(String, Team, team);
  QEL_MAP(U32, U32, score);
};
struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_MAP(String, U32, rank);
  QEL_ENTITIES(String, Roster, roster);
  QEL_MAP(U32, U32, score);
};

QEL_DEFINE(Roster);
QEL_DEFINE(Team);
QEL_DEFINE(Config);
QEL_DEFINE(Status);

namespace {

/// Copies ranks, rosters and, through a backlog, scores; and lists its events.
class CopySm : public Oyx::Machine {
 public:
  struct Inputs {
    Ptr<const Config> config;
    Ptr<Status> status;
  };

  CopySm(const Inputs& inputs, const Oyx::SmControl& control)
      : Machine({"Teams::CopySm", "CopySm"}, control), status_(OYX_REQUIRED(inputs, status)) {
    auto& config = input("ConfigSm0", inputs.config).items(&Config::score, scoreStream_);
    auto& team = config.each(&Config::team, "TeamSm1").attr(&Team::rank, rankStream_);
    // The keys along the path become the handler's first arguments: the team's name from each()
    // and the player from items(), so player 2 of team a arrives as (a, 2, true).
    team.through(&Team::roster, "RosterSm2").items(&Roster::player, playerStream_);
    // Once what after() names is complete, the entries that no handler marked with seenIs are
    // deleted, and the callback names each. Waiting for playerOutput_ too puts the rank deletions
    // behind the player deletions.
    rankOutput_.reconciles(status_->rank, [this](const String& name) { events.push_back("stale " + name); })
        .after(rankStream_, playerOutput_);
    // Two levels take two callbacks. A roster that keeps some players reports "trimmed" once,
    // however many it loses: {0, 1, 2, 3, 9} against {1, 2, 3} gives one event for a. A roster
    // with no player seen goes whole and reports "emptied".
    playerOutput_
        .reconciles(
            status_->roster, &Roster::player, [this](const String& name) { events.push_back("trimmed " + name); },
            [this](const String& name) { events.push_back("emptied " + name); })
        .after(playerStream_);
    scoreOutput_.reconciles(status_->score).after(scoreStream_);
    // Comes last because the first scan can run inside this call, and its handlers need the
    // streams and outputs wired above.
    start();
  }

  std::vector<String> events;
  // A test's hook into the score handler. The default is a callable that does nothing, since
  // calling an empty std::function would throw.
  std::function<void()> onScore = [] {};

 private:
  void eventToRankStream(const String& team, std::optional<U32> rank) {
    events.push_back(Qel::format("rank {} {}", team, rank));
    // Marks the key as current. Without this, reconciliation would take the entry for a leftover
    // of an earlier run and delete it.
    rankOutput_.seenIs(team);
    // An absent rank removes the entry, so one handler serves insertions, changes and deletions.
    into("status.rank[ team ]", team).write(status_->rank, rank);
  }
  void eventToPlayerStream(const String& team, U32 player, bool present) {
    events.push_back(Qel::format("player {} {} {}", team, player, present));
    playerOutput_.seenIs(team, player);
    // rosterIs makes the team's roster when status has none yet, which is why status gets rosters
    // for a and c but not for b.
    into("status.roster[ team ].player[ player ]", team, player).write(status_->rosterIs(team)->player, present);
  }
  void eventToScoreStream(U32 player, std::optional<U32> score) {
    events.push_back(Qel::format("score {} {}", player, score));
    // The hook is swapped out before it runs, so it fires once even if it throws. A throw here
    // also skips the two lines below, leaving the score neither seen nor written.
    std::exchange(onScore, [] {})();
    scoreOutput_.seenIs(player);
    into("status.score[ player ]", player).write(status_->score, score);
  }

  Ptr<Status> status_;
  Oyx::Stream<String, std::optional<U32>> rankStream_{*this, "rankStream", 0, &CopySm::eventToRankStream};
  Oyx::Stream<String, U32, bool> playerStream_{*this, "playerStream", 1, &CopySm::eventToPlayerStream};
  // Unlike the two streams, which call their handlers within the change itself, a backlog notes
  // the key and handles it later with the value it has by then.
  Oyx::Backlog<Oyx::Keys<U32>, std::optional<U32>> scoreStream_{*this, "scoreStream", 2, &CopySm::eventToScoreStream};
  Oyx::CollectionOutput<String> rankOutput_{*this, "rankOutput"};
  Oyx::NestedOutput<String, U32> playerOutput_{*this, "playerOutput"};
  Oyx::CollectionOutput<U32> scoreOutput_{*this, "scoreOutput"};
};

using Events = std::vector<String>;

void patch(Qel::Entity& entity, const String& yaml) { Qel::patch(entity, Host::parseYaml(yaml)); }

class MachineTest : public ProcessTest {
 protected:
  MachineTest() {
    patch(*config, R"(
      team: {a: {rank: 1, roster: {player: [1, 2, 3]}}, b: {rank: 2}, c: {rank: 3, roster: {player: [4]}}}
      score: {1: 10, 2: 20, 3: 30})");
  }

  // Makes scans give way after single items, so that a test can act between two of them. To affect
  // the first scan it must run before create().
  void alwaysYield() {
    Ruk::TaskSchedulerRoot::findOrCreateScheduler()->yieldPolicyIs([] { return true; });
  }
  void create(Oyx::RunMode mode = {}) {
    sm = std::make_shared<CopySm>(CopySm::Inputs{config, status}, Oyx::SmControl{.runMode = mode});
  }
  // Leaves a machine whose first scan and reconciliation are over and whose log is empty, so that
  // later events stem from the test's own changes.
  void runToRest() {
    create();
    loop.settle();
    sm->events.clear();
  }
  Events takeEvents() { return std::exchange(sm->events, {}); }

  Ptr<Config> config = std::make_shared<Config>();
  Ptr<Status> status = std::make_shared<Status>();
  Ptr<CopySm> sm;
};

enum class Pace { neverYields, alwaysYields, synchronous };

class PacedMachineTest : public MachineTest, public testing::WithParamInterface<Pace> {
 protected:
  void createAndSettle() {
    if (GetParam() != Pace::neverYields) {
      alwaysYield();
    }
    create(GetParam() == Pace::synchronous ? Oyx::RunMode::synchronous : Oyx::RunMode::byDefault);
    // A synchronous machine completes its scan inside create() although the policy asks it to
    // yield. It alone is ready at once; the others need the loop first.
    EXPECT_EQ(sm->initialScanDone(), GetParam() != Pace::alwaysYields);
    EXPECT_EQ(sm->ready(), GetParam() == Pace::synchronous);
    loop.settle();
    EXPECT_TRUE(sm->idle());
    EXPECT_EQ(Qel::read(*status).stringValue(),
              R"({"rank": {"a": 1, "b": 2, "c": 3}, "roster": {"a": {"player": [1, 2, 3]}, "c": {"player": [4]}}, )"
              R"("score": {"1": 10, "2": 20, "3": 30}})");
  }
};

TEST_P(PacedMachineTest, SendsEveryElementExactlyOnce) {
  createAndSettle();
  // The order of events across streams depends on the pace, so only the set and the number of them
  // are compared.
  std::ranges::sort(sm->events);
  EXPECT_EQ(sm->events, (Events{"player a 1 true", "player a 2 true", "player a 3 true", "player c 4 true", "rank a 1",
                                "rank b 2", "rank c 3", "score 1 10", "score 2 20", "score 3 30"}));
}

TEST_P(PacedMachineTest, AfterARestartDeletesExactlyTheStaleOutputs) {
  patch(*status, R"(
    rank: {a: 1, aa: 5, c: 3, d: 4}
    roster: {a: {player: [0, 1, 2, 3, 9]}, b: {player: [7]}, c: {player: [4]}, e: {}}
    score: {0: 1, 3: 30, 4: 40})");
  Events deleted;
  Qel::Reactor watcher;
  const auto recordDeletions = [&](const auto& collection, const String& label) {
    // The label is captured by value because the callback runs after recordDeletions has returned.
    // The has() check leaves out insertions and changes.
    watcher.watch(collection, [&, label](const typename std::decay_t<decltype(collection)>::Key& key) {
      if (!collection.has(key)) {
        deleted.push_back(Qel::format("{} {}", label, key));
      }
    });
  };
  recordDeletions(status->rank, "rank");
  recordDeletions(status->roster, "roster");
  // Only a's players are watched, so player 7, which goes with roster b, is not in the expected
  // list.
  recordDeletions(status->roster("a")->player, "player");
  recordDeletions(status->score, "score");

  createAndSettle();
  std::ranges::sort(deleted);
  EXPECT_EQ(deleted,
            (Events{"player 0", "player 9", "rank aa", "rank d", "roster b", "roster e", "score 0", "score 4"}));
  // The ranks wait for the players.
  std::erase_if(sm->events, [](const String& event) {
    return !event.starts_with("stale") && !event.starts_with("trim") && !event.starts_with("emptied");
  });
  // Scores 0 and 4 are deleted as well but log nothing, because scoreOutput_ reconciles without a
  // callback.
  EXPECT_EQ(sm->events, (Events{"trimmed a", "emptied b", "emptied e", "stale aa", "stale d"}));
}

INSTANTIATE_TEST_SUITE_P(All, PacedMachineTest,
                         testing::Values(Pace::neverYields, Pace::alwaysYields, Pace::synchronous));

TEST_F(MachineTest, AYieldedScanResumesAtTheFirstKeyNotBelowItsBookmark) {
  alwaysYield();
  create();
  // Stops right after a was handled, with b and c still to come. The assertion ends the loop if
  // there is nothing left to run.
  while (std::ranges::count(sm->events, "rank a 1") == 0) {
    ASSERT_TRUE(loop.turn());
  }
  // Removes the very key at which the scan would go on. The deletion is still told, though b's
  // rank never was, and the scan carries on with c.
  config->teamDel("b");
  loop.settle();
  std::erase_if(sm->events, [](const String& event) { return !event.starts_with("rank"); });
  EXPECT_EQ(sm->events, (Events{"rank a 1", "rank b none", "rank c 3"}));
}

TEST_F(MachineTest, TheRunThatEndsTheSecondPassDeletesOneStaleEntryAndItsTaskTheRest) {
  // Stale ranks that sort before every team, so that each run deletes what it examines first.
  patch(*status, "rank: {0: 9, 1: 9, 2: 9}");
  const TraceCapture traces("CopySm/9");
  create();
  ASSERT_TRUE(sm->initialScanDone());
  // Six ranks stand in status when the second pass ends: three stale and three current. That run
  // examines and deletes "0"; the later task examines the other five and deletes "1" and "2".
  EXPECT_EQ(status->rank(), (std::map<String, U32>{{"1", 9}, {"2", 9}, {"a", 1}, {"b", 2}, {"c", 3}}));
  loop.settle();
  EXPECT_EQ(status->rank(), (std::map<String, U32>{{"a", 1}, {"b", 2}, {"c", 3}}));
  EXPECT_EQ(traces.count("Yielding in reconciliation processing after processing 1 items, including 1 deletions ."),
            1U);
  EXPECT_EQ(traces.count("Yielding in reconciliation processing"), 1U);
  EXPECT_EQ(traces.count("last task run processed 5 items, deleting 2 items."), 1U);
}

TEST_F(MachineTest, AMachineDestroyedInItsFirstScanLeavesItsOutputsAlone) {
  patch(*status, "rank: {a: 1, zz: 9}");
  alwaysYield();
  create();
  ASSERT_TRUE(loop.turn());
  ASSERT_FALSE(sm->initialScanDone());
  // Reconciliation has not begun, so the stale zz must survive, also when the loop then runs what
  // the machine may have left queued.
  sm.reset();
  loop.settle();
  EXPECT_EQ(status->rank(), (std::map<String, U32>{{"a", 1}, {"zz", 9}}));
}

TEST_F(MachineTest, AnElementThatLeavesOrIsReplacedReplaysItsDeletion) {
  runToRest();
  const Ptr<Team> old = config->team("c");
  const auto fresh = std::make_shared<Team>();
  patch(*fresh, "{rank: 7, roster: {player: [5]}}");
  alwaysYield();

  // The old team is taken down from the inside out, players before rank, and only then is the new
  // one announced, rank first. All of it happens within this call, without the loop.
  config->teamIs("c", fresh);
  EXPECT_EQ(takeEvents(), (Events{"player c 4 false", "rank c none", "rank c 7", "player c 5 true"}));
  // The replaced team is no longer followed, so this adds nothing to the events checked below.
  old->rankIs(9);
  // Teams a and c now share one roster. Its players are announced again under c, because events
  // are told by path and not by entity.
  fresh->rosterIs(config->team("a")->roster());
  EXPECT_EQ(takeEvents(), (Events{"player c 5 false", "player c 1 true", "player c 2 true", "player c 3 true"}));
  config->teamDel("b");
  EXPECT_EQ(takeEvents(), Events{"rank b none"});
}

TEST_F(MachineTest, ABacklogKeepsTheNewestValueAndLosesOnlyAKeyThatThrows) {
  runToRest();
  alwaysYield();
  patch(*config, "score: {1: 11, 2: 21, 3: 31}");
  // The backlog still holds key 3 from the patch, so its handler runs once, with no value, and
  // never sees 31.
  config->scoreDel(3);
  EXPECT_FALSE(sm->idle());
  // Runs while key 1 is handled. Key 2 is still waiting and so arrives once, as 22 and not as 21
  // first.
  sm->onScore = [this] {
    config->scoreIs(2, 22);
    throw Qel::RangeException("too high");
  };
  const TraceCapture traces("CopySm/0");
  loop.settle();
  EXPECT_EQ(takeEvents(), (Events{"score 1 11", "score 2 22", "score 3 none"}));
  // Key 1 keeps its old 10 because the throw came before the write. The other keys are handled as
  // usual.
  EXPECT_EQ(status->score(), (std::map<U32, U32>{{1, 10}, {2, 22}}));
  EXPECT_EQ(traces.records, Events{"scoreStream: dropping key 1: too high"});
}

TEST_F(MachineTest, WhatIsMissedWithNotificationsOffIsNotReplayedAndMakesADeletionFatal) {
  runToRest();
  sm->hasNotificationActiveIs(false);
  config->team("a")->roster()->playerDel(1);
  sm->hasNotificationActiveIs(true);
  loop.settle();
  EXPECT_EQ(takeEvents(), Events{});
  // Taking down team a would have to replay the deletion of its players, but player 1 left
  // unnoticed. EXPECT_DEATH runs the statement in a child process.
  EXPECT_DEATH(config->teamDel("a"), "We missed notifications that happened to player before the enclosing entity");
}

TEST_F(MachineTest, TracesItsStepsInTheirWords) {
  const TraceCapture traces("CopySm/*");
  // Gives rankOutput something to reconcile, while score is empty and reports false. As z sorts
  // after a, b and c, the last run of one item is the one that deletes it.
  status->rankIs("z", 1);
  alwaysYield();
  runToRest();
  for (const char* text : {"Reconciling rankOutput: true", "Reconciling scoreOutput: false",
                           "Initial scan done for child SMs. Now scanning with events triggered.",
                           "Inputs for scoreStreamCodef ready", "into( status.rank[ team ] ): inserting k1=b, value=2",
                           "into( status.roster[ team ].player[ player ] ): inserting k1=c, k2=4",
                           "last task run processed 1 items, deleting 1 items."}) {
    EXPECT_EQ(traces.count(text), 1U) << text;
  }
}

TEST_F(MachineTest, ANullArgumentIsFatal) {
  status = nullptr;
  EXPECT_DEATH(create(), "status\\(\\).*Pointer SM args cannot be null unless they are marked Optional");
}

/// The rarer means together: a directory, a local store that feeds a stream whose stage deletes from it, a poll, an
/// in-entry output, the machine's own attributes, an absent input, and a start of its own.
class StoreSm : public Oyx::Machine {
 public:
  StoreSm(const Ptr<const Qel::Dir>& dir, Ptr<Roster> kept)
      : Machine({"StoreSm", "StoreSm", Oyx::RunMode::synchronous}, {}), kept_(std::move(kept)) {
    ownInput("OwnSm5").attr(&Machine::ready, readyStream_).attr(&Machine::deleting, deletingStream_);
    input("DirSm0", dir).each<Team>(&Qel::Dir::entityPtr, "EntityPtrSm1").attrs(teamStream_, &Team::rank);
    // The machine reads back its own store: teamStream_ writes ranks into it as players, and
    // storeStream_ hears of them.
    input("StoreSm2", store_).each(&Status::roster, "RosterSm3").items(&Roster::player, storeStream_);
    optionalInput("ConfigSm4", Ptr<Config>()).items(&Config::score, absentStream_);
    // The output lies in kept_, an entity made elsewhere. Only player 2 is marked as seen, so of
    // {1, 2, 3} the players 1 and 3 are deleted.
    keptOutput_.reconciles(&Roster::player).after(teamStream_, absentStream_, poll_).whenInputsComplete([this] {
      keptOutput_.seenIs(kept_, 2);
    });
  }
  // Set here and not in the base class, whose destructor runs after the streams and events of this
  // class are gone.
  ~StoreSm() override { deletingIs(true); }

  // Shared so that a test can still read the log after the machine is destroyed.
  Ptr<Events> events = std::make_shared<Events>();
  int polls = 0;

 private:
  void eventToTeamStream(const String& name, const Ptr<const Team>& team) {
    if (team) {
      store_->rosterIs(name)->playerIs(team->rank());
    }
  }
  void eventToStoreStream(const String& name, U32 rank, bool present) {
    events->push_back(Qel::format("{} {} {}", name, rank, present));
    // Deletes the roster whose player event is being handled, and with it whatever follows that
    // roster's players.
    if (present && rank == 0) {
      store_->rosterDel(name);
    }
  }
  void eventToReadyStream(std::optional<bool> isReady) { note(*isReady, "ready"); }
  void eventToDeletingStream(std::optional<bool> isDeleting) { note(*isDeleting, "deleting"); }
  void note(bool happened, const char* what) {
    if (filter(happened, "happened")) {
      events->push_back(what);
    }
  }
  // Serves both poll_ and absentStream_, so polls counts the calls from either.
  void count() { ++polls; }

  Ptr<Roster> kept_;
  Ptr<Status> store_ = std::make_shared<Status>();
  Oyx::Stream<String, Ptr<const Team>> teamStream_{*this, "teamStream", 0, &StoreSm::eventToTeamStream};
  Oyx::Stream<String, U32, bool> storeStream_{*this, "storeStream", 1, &StoreSm::eventToStoreStream};
  Oyx::Backlog<Oyx::Keys<>> absentStream_{*this, "absentStream", 2, &StoreSm::count};
  Oyx::Stream<std::optional<bool>> readyStream_{*this, "readyStream", 3, &StoreSm::eventToReadyStream};
  Oyx::Stream<std::optional<bool>> deletingStream_{*this, "deletingStream", 4, &StoreSm::eventToDeletingStream};
  Oyx::Poll poll_{*this, "poll", 0.25, &StoreSm::count};
  Oyx::InEntryOutput<Roster, U32> keptOutput_{*this, "keptOutput"};
};

TEST_F(MachineTest, AStageMayDestroyTheReactorThatRunsIt) {
  const auto dir = std::make_shared<Qel::Dir>();
  dir->entityIs<Roster>("no team");
  dir->entityIs<Team>("a")->rankIs(5);
  const auto kept = config->team("a")->roster();
  auto machine = std::make_shared<StoreSm>(dir, kept);
  const auto events = machine->events;
  EXPECT_EQ(*events, Events{});

  machine->start();
  EXPECT_EQ(kept->player(), std::set<U32>{2});
  loop.advance(1);
  EXPECT_EQ(machine->polls, 5);
  dir->entity<Team>("a")->rankIs(0);
  machine.reset();
  // Rank 0 joins the 5 already stored for a. Its handler deletes the roster, which replays both
  // players as gone, in key order, before the destructor adds "deleting".
  EXPECT_EQ(*events, (Events{"a 5 true", "ready", "a 0 true", "a 0 false", "a 5 false", "deleting"}));
}

}  // namespace
}  // namespace Teams
