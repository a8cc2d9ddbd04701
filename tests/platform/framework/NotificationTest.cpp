/*
 * Checks how changes of attributes, maps and entity collections reach their subscribers. Most
 * cases write to a small store and compare the recorded lines with the exact order expected, so a
 * missing, doubled or misplaced call shows up. They cover handlers that write again, unsubscribe,
 * or destroy the publisher or themselves, and then the reactors built on top: slots, one reactor
 * per entry, and watches on entries. The last case is about the assertion macro.
 */
#include "platform/framework/Assert.h"
#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Slot.h"
#include "tests/support/Fixtures.h"

namespace {

using Events = std::vector<std::string>;

struct Item : Qel::Entity {
  QEL_ATTR(int, value);
  QEL_ATTR(int, ignored);
};

struct Store {
  QEL_ATTR(int, value);
  QEL_MAP(int, int, number);
  QEL_ENTITIES(int, Item, item);
};

class Notification : public testing::Test {
 protected:
  template <class... Args>
  void note(Qel::FormatString<Args...> text, const Args&... args) {
    events.push_back(Qel::format<Args...>(text, args...));
  }

  Store store;
  Events events;
};

// The first handler writes 2 while the change to 1 is still being delivered. That inner change
// reaches both handlers before the outer delivery goes on, so the second one hears 1>2 and then
// 0>2: its old value belongs to the outer change, its new one is what the store holds by now.
// Writing 2 over 2 is no change, which ends the recursion.
TEST_F(Notification, IsNestedInOrderAfterARealChangeWithTheOldValue) {
  const auto first = store.value.onChange([&](int old) {
    note("first {}>{}", old, store.value());
    store.valueIs(2);
  });
  const auto second = store.value.onChange([&](int old) { note("second {}>{}", old, store.value()); });
  // The value is 0 already, so nothing is reported.
  store.valueIs(0);
  store.valueIs(1);
  EXPECT_EQ(events, (Events{"first 0>1", "first 1>2", "second 1>2", "second 0>2"}));
}

TEST_F(Notification, ComesOncePerKey) {
  const auto subscription =
      store.number.onChange([&](int key, const int* old) { note("{}: {}>{}", key, old, store.number.get(key)); });
  store.numberIs(2, 20);
  store.numberIs(1, 10);
  store.numberIs(1, 10);
  store.numberIs(1, 11);
  store.numberDel(3);
  // Deleting the absent key 3 was silent. Here the keys are reported in ascending order, 1 before
  // 2, although 2 was inserted first.
  store.numberDelAll();
  EXPECT_EQ(events, (Events{"2: none>20", "1: none>10", "1: 10>11", "1: 11>none", "2: 20>none"}));
}

TEST_F(Notification, ToleratesSubscribersThatComeAndGoDuringDelivery) {
  Pelto::Subscription a, b, c, late;
  // The name is 40 characters long so that it lives on the heap rather than inside the string
  // object. Reading it after the handler has dropped its own subscription shows that the closure
  // outlasts the call. b is dropped before its turn and stays silent, and late first hears the
  // second change.
  a = store.value.onChange([&, name = std::string(40, 'a')] {
    a = {};
    b = {};
    late = store.value.onChange([&] { note("late"); });
    note("{}", name.substr(39));
  });
  b = store.value.onChange([&] { note("b"); });
  c = store.value.onChange([&] { note("c"); });
  store.valueIs(1);
  store.valueIs(2);
  EXPECT_EQ(events, (Events{"a", "c", "c", "late"}));
}

TEST_F(Notification, EndsWhenASubscriberDestroysThePublisher) {
  Item* item = store.itemIs(1).get();
  // Deleting the entry destroys the item in the middle of its own delivery, so the loop over
  // subscribers must not touch it afterwards and the second handler is not reached.
  const auto first = item->value.onChange([&] { store.itemDel(1); });
  const auto second = item->value.onChange([&] { note("second"); });
  item->valueIs(1);
  EXPECT_EQ(events, Events{});
}

struct Watcher : Qel::Reactor {
  Watcher(Store* watched, std::function<void()> onChange) : store(watched), action(std::move(onChange)) {
    watch(store->value, &Watcher::handleValue);
  }
  // The unnamed number has no effect; it gives a slot two argument lists that differ.
  explicit Watcher(Store* watched, int = 0) : Watcher(watched, [] {}) {}
  // The base class, which holds the watch, is still whole here, so this write would call the
  // handler of a half-destroyed object if a dying reactor were not deaf.
  ~Watcher() override { store->valueIs(-1); }

  void handleValue() {
    action();
    // The action may have dropped the last outside reference, so this line relies on the reactor
    // being kept alive until the handler returns.
    ++calls;
  }

  Store* store;
  std::function<void()> action;
  int calls = 0;
};

TEST_F(Notification, AReactorOutlivesItsHandlerAndIsDeafWhileItDies) {
  Pelto::Ptr<Watcher> watcher = std::make_shared<Watcher>(&store, [&] {
    watcher.reset();
    note("{}", store.value());
  });
  store.valueIs(1);
  // The value noted after the reset is still 1, so the destructor had not run by then. It ran
  // later, as the -1 shows, and added no second note.
  EXPECT_EQ(events, Events{"1"});
  EXPECT_EQ(store.value(), -1);
}

struct Parent : Qel::Reactor {
  QEL_SLOT(Watcher, child);
};

TEST_F(Notification, ASlotKeepsAChildOfTheSameArgumentsAndSwitchesItWithItsOwner) {
  Parent owner;
  const auto first = owner.childIs(&store, 1);
  EXPECT_EQ(owner.childIs(&store, 1), first);
  const auto second = owner.childIs(&store, 2);
  EXPECT_NE(second, first);

  owner.hasNotificationActiveIs(false);
  store.valueIs(1);
  owner.hasNotificationActiveIs(true);
  store.valueIs(2);
  EXPECT_EQ(owner.childDel(), second);
  store.valueIs(3);
  // Of the three writes the child counts the 2 alone. The 1 came while the owner was switched off
  // and is not made up for on switching on, and the 3 came after childDel.
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(owner.child(), nullptr);
}

// Replacing entry 1 retires its reactor and starts another, unless a repoint hook is set, which
// then keeps the reactor for the new item. The tracker going out of scope retires nothing: neither
// pass ends with "retire 1".
TEST_F(Notification, AReactorPerEntryRetiresOrIsRepointed) {
  using Reactors = Qel::ReactorPerEntry<int, Item>;
  for (const bool repointing : {false, true}) {
    store.itemIs(1);
    Reactors::Hooks hooks{.create = [](int, const auto&) { return std::make_shared<Qel::Reactor>(); },
                          .started = [&](int key, Qel::Reactor&) { note("start {}", key); },
                          .retire = [&](int key, Qel::Reactor&) { note("retire {}", key); }};
    if (repointing) {
      hooks.repoint = [&](Qel::Reactor&, const auto&) { note("repoint"); };
    }
    const Qel::Reactor owner;
    Reactors reactors(owner);
    reactors.track(store.item, hooks);
    store.itemIs(1, std::make_shared<Item>());
    store.itemIs(2);
    store.itemDel(2);
  }
  EXPECT_EQ(events, (Events{"start 1", "retire 1", "start 1", "start 2", "retire 2",  // without repointing
                            "start 1", "repoint", "start 2", "retire 2"}));
}

TEST_F(Notification, WatchEntriesReportsTheListedAttributesOfPresentEntries) {
  const auto first = store.itemIs(1);
  Qel::Reactor reactor;
  reactor.watchEntries(
      store.item, [&](int key) { note("{}", key); }, &Item::value);
  first->ignoredIs(1);
  first->valueIs(1);
  store.itemIs(2)->valueIs(1);
  store.itemDel(1);
  first->valueIs(2);
  // Entry 1 was there before the watch and is not announced. It reports its value, entry 2 its
  // coming and its value, and then entry 1 its going. The last write goes to an item that has left
  // the collection and is not heard.
  EXPECT_EQ(events, (Events{"1", "2", "2", "1"}));
}

TEST(Assertion, IsFatalAndStreamsItsMessage) {
  const auto check = [](int port) { QEL_ASSERT(port < 8, "port " << port << " of " << Vorin::IntfId("Ethernet1")); };
  check(7);
  // The failing call runs in a child process, so its death does not end the test run.
  EXPECT_DEATH(check(9), "Assertion `port < 8' failed. port 9 of Ethernet1");
}

}  // namespace
