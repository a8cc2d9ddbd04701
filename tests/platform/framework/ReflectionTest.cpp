/*
 * Checks that entities can be filled from YAML and read back as text by means of their declared
 * fields. The sample types cover the shapes a field can take: scalars, bounded numbers, structs,
 * sets, maps, child entities and a directory of mixed types. Patches are merged into what is
 * there, and the cases pin down their order, the meaning of null, what is refused, and what a
 * freeze holds back.
 */
#include "host/Yaml.h"
#include "platform/framework/Address.h"
#include "platform/framework/Dir.h"
#include "platform/framework/Reflection.h"
#include "tests/support/Fixtures.h"

namespace Sample {

struct VlanId : Qel::Bounded<U16, 1, 4094> {
  using Bounded::Bounded;
};
enum class Mode : U8 { off, on };

struct Key {
  // The order of the fields is the order in the text form of a key: "1,0x10" is kind 1 and vlan
  // 16, and reads back as "1,16". It is also the order in which keys compare.
  Mode kind{};
  VlanId vlan;
  QEL_FIELDS(kind, vlan);
  auto operator<=>(const Key&) const = default;
};

struct Port : Qel::Entity {
  QEL_ENTITY(Port);
  QEL_KEY(Vorin::IntfId, intfId);
  // A port that was never given a value, or was given null, reads 65535.
  QEL_ATTR(U16, truncation, 0xFFFF);
  QEL_MAP(Pelto::String, bool, group);
};

struct Base : Qel::Entity {
  QEL_ENTITY(Base);
  QEL_ATTR(Mode, mode);
};

struct Config : Base {
  QEL_ENTITY(Config, Base);
  QEL_ATTR(Vorin::EthAddrTuple, macs);
  QEL_SET(Vorin::IntfId, member);
  QEL_MAP(Key, S8, weight);
  QEL_ENTITIES(Vorin::IntfId, Port, port);
  QEL_ATTR(Pelto::Ptr<const Qel::Dir>, dir);
};

QEL_DEFINE(Port);
QEL_DEFINE(Base);
QEL_DEFINE(Config);

namespace {

void patch(Qel::Entity& entity, const std::string& yaml) { Qel::patch(entity, Host::parseYaml(yaml)); }

TEST(Reflection, ReadsBackWhatAPatchWrote) {
  // Created by its registered name, so the patch and the read have nothing but the reflected type
  // to go by.
  const auto config = Qel::Type::find("Sample::Config")->create();
  patch(*config, R"(
    mode: 1
    macs: {src: "00:1c:73:0a:0b:0c"}
    member: [Ethernet10, Ethernet2]
    weight: {"1,0x10": -3}
    port: {Ethernet1: {group: [a]}}
    dir: {entityPtr: {child: {_type: "Sample::Base"}}})");
  // The text is in normal form, not as written: members by number, so Ethernet2 before Ethernet10,
  // a list given for a map to bool as true entries, and defaults filled in for what the patch left
  // out.
  EXPECT_EQ(Qel::read(*config).stringValue(),
            R"({"mode": 1, "macs": {"dst": "00:00:00:00:00:00", "src": "00:1c:73:0a:0b:0c"}, )"
            R"("member": ["Ethernet2", "Ethernet10"], "weight": {"1,16": -3}, )"
            R"("port": {"Ethernet1": {"intfId": "Ethernet1", "truncation": 65535, "group": {"a": true}}}, )"
            R"("dir": {"entityPtr": {"child": {"_type": "Sample::Base", "mode": 0}}}})");
}

TEST(Reflection, InsertsBeforeFillingAndRemovesBeforeAdding) {
  Config config;
  patch(config, "member: [Ethernet5, Ethernet7]");
  std::vector<std::string> events;
  Qel::Reactor watcher;
  watcher.watch(config.member,
                [&](Vorin::IntfId key) { events.push_back(Qel::format("{} {}", key, config.memberHas(key))); });
  watcher.watch(config.port,
                [&](Vorin::IntfId key) { events.push_back(Qel::format("{}", config.port(key)->truncation())); });

  // Ethernet5 is in both lists and stays silent, while 7 goes before 1 comes. The new port is
  // announced while it still has its default of 65535; the 64 is written afterwards.
  patch(config, "{member: [Ethernet1, Ethernet5], port: {Ethernet3: {truncation: 64}}}");
  EXPECT_EQ(events, (std::vector<std::string>{"Ethernet7 false", "Ethernet1 true", "65535"}));
}

TEST(Reflection, NullDeletesAnEntryAndRestoresADefault) {
  Config config;
  patch(config, "{member: [Ethernet1], port: {Ethernet1: {truncation: 64}, Ethernet2: {}}}");
  // Null empties a whole set, deletes an entry of a collection, and puts a single attribute back
  // to its default.
  patch(config, "{member: null, port: {Ethernet1: {truncation: null}, Ethernet2: null}}");
  EXPECT_TRUE(config.member.empty());
  EXPECT_EQ(config.port.keys(), std::vector{Vorin::IntfId("Ethernet1")});
  EXPECT_EQ(config.port(Vorin::IntfId("Ethernet1"))->truncation(), 0xFFFF);
}

TEST(Reflection, RejectsWhatDoesNotFit) {
  // Among these are numbers just past a limit: 256 for an eight-bit mode, 4095 for a VLAN that
  // ends at 4094, 128 for a signed byte. Others have the wrong shape, lack part of a key, or name
  // a type that is absent, unknown or not a directory.
  for (const char* change : {
           "colour: 1",
           "mode: 256",
           "mode: -1",
           "mode: [1]",
           "macs: {via: 1}",
           "macs: {src: '00:1c'}",
           "member: Ethernet1",
           "member: [Token1]",
           "weight: {'1': 0}",
           "weight: {'1,4095': 0}",
           "weight: {'1,2': 128}",
           "port: {Ethernet1: 5}",
           "dir: {entityPtr: {child: {}}}",
           "dir: {entityPtr: {child: {_type: Nothing}}}",
           "dir: {_type: 'Sample::Port'}",
       }) {
    // A new entity for each change, so that whatever a refused patch may have written cannot
    // affect the next.
    Config config;
    EXPECT_THROW(patch(config, change), Qel::ValueError) << change;
  }
}

TEST(Reflection, AFrozenEntityAndItsChildrenIgnoreWrites) {
  Config frozen;
  Config other;
  const Vorin::IntfId intf("Ethernet1");
  const auto port = frozen.portIs(intf);
  const std::string before = Qel::read(frozen).stringValue();
  {
    const Qel::Freeze freeze({&frozen});
    port->truncationIs(64);
    // The new port is refused, yet the call must still return an entity that can be written to,
    // since callers chain on it without a check.
    frozen.portIs(Vorin::IntfId("Ethernet2"))->truncationIs(64);
    frozen.memberIs(intf);
    frozen.portDelAll();
    other.memberIs(intf);
  }
  EXPECT_EQ(Qel::read(frozen).stringValue(), before);
  EXPECT_TRUE(other.memberHas(intf));
  // The same kind of write takes effect once the freeze has gone out of scope.
  frozen.portDel(intf);
  EXPECT_TRUE(frozen.port.empty());
}

}  // namespace
}  // namespace Sample
