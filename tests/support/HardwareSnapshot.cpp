#include "tests/support/HardwareSnapshot.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "platform/duve/Catalogue.h"
#include "platform/duve/DestinationId.h"
#include "platform/duve/ExactMatch.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/SchanMessage.h"
#include "platform/duve/SystemHeader.h"
#include "platform/duve/tcam/TcamFormat.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/Recirculation.h"
#include "platform/statedb/Database.h"
#include "sim/Chips.h"

std::string hexImage(const Sim::ChipStore::Image& image) {
  // An entry is its bits, however long the image that last wrote it: the zeros after its last one are left out.
  const auto end = std::ranges::find_if(image.rbegin(), image.rend(), [](U8 byte) { return byte != 0; }).base();
  std::string text;
  for (auto byte = image.begin(); byte != end; ++byte) {
    text += fmt::format("{:02x}", *byte);
  }
  return text;
}

Sim::ChipStore::Image imageOfHex(const std::string& text) {
  Sim::ChipStore::Image image(std::max<std::size_t>(text.size() / 2, SchanAccel::schan_xmsg_user_::size));
  for (std::size_t byte = 0; byte < text.size() / 2; ++byte) {
    image[byte] = static_cast<U8>(std::stoul(text.substr(2 * byte, 2), nullptr, 16));
  }
  return image;
}

namespace {

/// Whether `at` holds a word of a TCAM's keys or actions. Those are compared as `sim/tcam` decodes the valid entries,
/// by where each stands among its database's banks (`addTcamEntries`): the TCAM service takes back the banks of an
/// agent that dies, and grants them afresh in the order in which the new one asks. Nothing reads the words of an entry
/// that is not valid, and the two sides leave them differently on purpose: run time invalidates a tap port's entry by
/// its key alone and leaves its action words as they are, while a start clears each bank that it is granted.
bool isTcamWord(const Sim::ChipStore::Location& at) {
  return at.isTable && at.dstBlk == Hardware::Duve::tcamSchanAddress(0, Hardware::Duve::TcamMemory::key, 0, 0).dstBlk;
}

/// The valid entries of a FAP's TCAMs into `snapshot`, each under its database, core, bank and offset, its bank named
/// by its rank among the banks of its database on its core, and a counter index, which follows from the bank, by the
/// same rank.
void addTcamEntries(HardwareSnapshot& snapshot, const std::string& fap, const Qel::Value& tcam) {
  const Qel::Value* entries = tcam.find("entry");
  if (!entries || !entries->isList()) {
    snapshot["tcam " + fap] = tcam.stringValue();
    return;
  }
  const auto number = [](const Qel::Value& entry, std::string_view name) {
    return entry.find(name)->asUnsigned(std::numeric_limits<U32>::max());
  };
  std::map<std::pair<U64, U64>, std::set<U64>> banks;
  for (const Qel::Value& entry : entries->asList()) {
    banks[{number(entry, "core"), number(entry, "database")}].insert(number(entry, "bank"));
  }
  for (Qel::Value entry : entries->asList()) {
    const U64 core = number(entry, "core");
    const U64 database = number(entry, "database");
    const U64 bank = number(entry, "bank");
    const U64 offset = number(entry, "offset");
    const std::set<U64>& held = banks[{core, database}];
    const auto rank = static_cast<U64>(std::distance(held.begin(), held.find(bank)));
    std::erase_if(entry.members, [](const Qel::Value::Member& member) {
      return member.first == "database" || member.first == "core" || member.first == "bank" || member.first == "offset";
    });
    for (auto& [name, value] : entry.members) {
      if (name != "action") {
        continue;
      }
      for (auto& [action, field] : value.members) {
        if (action == "125" &&
            field.asUnsigned(std::numeric_limits<U32>::max()) == bank * VazaVivo::entriesPerBank + offset) {
          field = Qel::Value::number(std::to_string(rank * VazaVivo::entriesPerBank + offset));
        }
      }
    }
    snapshot[fmt::format("tcam {} database {} core {} bank {} offset {}", fap, database, core, rank, offset)] =
        entry.stringValue();
  }
}

/// TX mirror profiles go to sessions in the order in which the sessions ask for them, and a start asks in an order of
/// its own; nothing keeps them across a restart, since only the chips use them. So the entries that hold TX profiles
/// are compared by the session profile to which each leads on its FAP, not by the profile's number, a FAP's map of
/// them by the session profiles that it leads to, and the action of each profile that a session holds (a GRE
/// session's appends the original system header) by the session profile that the profile leads to. An action recycles
/// its copies under its own profile's number, which is left out where it is that number.
class TxProfiles {
 public:
  /// `heldEpmf`: the egress PMF profiles that sessions hold. The others lead to the TX profile of their own number.
  TxProfiles(const Sim::ChipStore& chip, std::set<U64> heldEpmf) : chip_(chip), heldEpmf_(std::move(heldEpmf)) {
    const AsicUtils::AccessorClass* mapping = AsicUtils::Catalogue::find("TxMirrorProfileMapping");
    const std::optional<Sim::ChipStore::Location> first =
        mapping && !mapping->positions(chip.chipType()).empty()
            ? Sim::ChipStore::Location::of(*mapping, chip.chipType(), mapping->positions(chip.chipType()).front())
            : std::nullopt;
    if (!first) {
      return;
    }
    const auto fields = this->fields(*mapping, "txMirProfile", txProfileCount);
    const Sim::ChipStore::Image image = chip.read(*first, byteCount(*mapping));
    for (std::size_t profile = 0; profile < fields.size(); ++profile) {
      leadsTo_[profile] = fields[profile].decode(image).bits(0, fields[profile].width);
    }
    for (const auto& [name, prefix, count] : {std::tuple{"TxMirrorProfileMapping", "txMirProfile", txProfileCount},
                                              std::tuple{"TxLlMirrorProfile", "outPortMirrorProfile", 1},
                                              std::tuple{"CfgMapSniffToMirrorAction", "epmfSnifProfile", 4},
                                              std::tuple{"TxMirrorAction", "mirProfile", txProfileCount}}) {
      const AsicUtils::AccessorClass* holder = AsicUtils::Catalogue::find(name);
      for (const AsicUtils::Position& position :
           holder ? holder->positions(chip.chipType()) : std::vector<AsicUtils::Position>{}) {
        if (const auto at = Sim::ChipStore::Location::of(*holder, chip.chipType(), position)) {
          const bool isAction = std::string_view(name) == "TxMirrorAction";
          holders_[*at] = {
              holder,
              this->fields(*holder, prefix, count),
              std::string_view(name) == "TxMirrorProfileMapping",
              std::string_view(name) == "CfgMapSniffToMirrorAction",
              isAction,
              isAction ? this->fields(*holder, "mirrorRecycleCmd", count) : std::vector<AsicUtils::FieldInfo>{}};
        }
      }
    }
  }

  /// Null for an entry that holds no TX profile, empty for one that leads nowhere.
  std::optional<std::string> text(const Sim::ChipStore::Location& at, const Sim::ChipStore::Image& image) const {
    const auto found = holders_.find(at);
    if (found == holders_.end()) {
      return std::nullopt;
    }
    const Holder& holder = found->second;
    Sim::ChipStore::Image rest = image;
    std::string profiles;
    std::multiset<U64> sessions;
    std::map<std::string, U64> heldActions;
    std::multiset<U64> freeActions;
    for (std::size_t i = 0; i < holder.fields.size(); ++i) {
      const AsicUtils::FieldInfo& field = holder.fields[i];
      const U64 value = field.decode(image).bits(0, field.width);
      if (holder.isAction && (i == 0 || i + 1 == holder.fields.size() || i >= holder.recycle.size())) {
        // Profiles 0 and 7 are no session's.
        profiles += fmt::format(" {:#x}", value);
      } else if (holder.isAction) {
        const AsicUtils::FieldInfo& recycle = holder.recycle[i];
        const U64 recycleMask = ((U64{1} << recycle.width) - 1) << (recycle.offset - field.offset);
        const U64 action = recycle.decode(image).bits(0, recycle.width) == i ? value & ~recycleMask : value;
        // A free profile is one among the free, whichever its number.
        if (const std::string leads = leadsTo(i); leads != std::to_string(i)) {
          heldActions[leads] = action;
        } else {
          freeActions.insert(action);
        }
      } else if (holder.isEpmf && !heldEpmf_.contains(i)) {
        profiles += fmt::format(" {}", value);
      } else if (!holder.isMapping) {
        forEachValue(field, value, [&](U64 profile) { profiles += " " + leadsTo(profile); });
      } else if (i == 0 || i + 1 == holder.fields.size()) {
        profiles += fmt::format(" {}", value);
      } else if (value != 0) {
        // What the profiles that sessions may take lead to, whichever leads where.
        sessions.insert(value);
      }
      field.encode(rest, Raw1024());
    }
    // A map that leads nowhere is as good as none.
    if (holder.isMapping && sessions.empty() && std::ranges::all_of(rest, [](U8 byte) { return byte == 0; }) &&
        profiles == " 0 0") {
      return "";
    }
    if (holder.isAction) {
      std::string held;
      for (const auto& [leads, action] : heldActions) {
        held += fmt::format(" {}:{:#x}", leads, action);
      }
      return fmt::format("{} actions{}{} free {:#x}", hexImage(rest), profiles, held, fmt::join(freeActions, ","));
    }
    return fmt::format("{} profiles{}{}", hexImage(rest), profiles,
                       sessions.empty() ? "" : fmt::format(" sessions {}", fmt::join(sessions, ",")));
  }

 private:
  static constexpr int txProfileCount = 8;
  static constexpr int txProfileBits = 3;

  struct Holder {
    const AsicUtils::AccessorClass* accessorClass = nullptr;
    std::vector<AsicUtils::FieldInfo> fields;
    bool isMapping = false;
    bool isEpmf = false;
    bool isAction = false;
    /// An action's recycle command, which is its profile's number.
    std::vector<AsicUtils::FieldInfo> recycle;
  };

  /// A port's field holds the profile of each of its VLAN indexes; an egress PMF profile's, one.
  template <class Use>
  static void forEachValue(const AsicUtils::FieldInfo& field, U64 value, const Use& use) {
    for (int shift = 0; shift < field.width; shift += txProfileBits) {
      use(value >> shift & ((1U << txProfileBits) - 1));
    }
  }

  std::vector<AsicUtils::FieldInfo> fields(const AsicUtils::AccessorClass& holder, std::string_view prefix,
                                           int count) const {
    std::vector<AsicUtils::FieldInfo> found;
    for (int i = 0; i < count; ++i) {
      const std::string name = count == 1 ? std::string(prefix) : fmt::format("{}{}", prefix, i);
      if (const auto field = holder.field(chip_.chipType(), name)) {
        found.push_back(*field);
      }
    }
    return found;
  }

  std::size_t byteCount(const AsicUtils::AccessorClass& holder) const {
    std::size_t bits = 0;
    for (const AsicUtils::FieldInfo& field : holder.fields(chip_.chipType())) {
      bits = std::max<std::size_t>(bits, field.offset + field.width);
    }
    return (bits + 7) / 8;
  }

  /// The session profile of a TX profile that leads to one; the free ones, 0 and 7 as they are.
  std::string leadsTo(U64 profile) const {
    const auto found = leadsTo_.find(profile);
    return profile != 0 && found != leadsTo_.end() && found->second != 0 ? fmt::format("s{}", found->second)
                                                                         : fmt::format("{}", profile);
  }

  const Sim::ChipStore& chip_;
  std::set<U64> heldEpmf_;
  std::map<U64, U64> leadsTo_;
  std::map<Sim::ChipStore::Location, Holder> holders_;
};

/// Accelerated sFlow's trap on each FAP leads to the FAP's own collector group, and the multicast service numbers the
/// groups in the order in which they are asked for: a FAP that comes while the others hold theirs gets the next free
/// id. A start on a switch with Jericho3 FAPs gives up every group and asks for each again, in FAP order, as the
/// groups' members (the collectors' tunnel outlifs) come back from the agent's own requester, whose answers die with
/// the agent. Each side's samples reach the same collectors, so these entries are compared by the key of the group to
/// which each leads (kind and FAP), not by its number.
class CollectorGroups {
 public:
  explicit CollectorGroups(TestSwitch& sw) {
    const Qel::Value multicast = sw.read("sim/multicast");
    const Qel::Value* groups = multicast.find("group");
    for (const auto& [id, group] : groups && groups->isMap() ? groups->asMap() : std::vector<Qel::Value::Member>{}) {
      const Qel::Value* kind = group.find("kind");
      const Qel::Value* index = group.find("index");
      if (kind && index && kind->asUnsigned(std::numeric_limits<U16>::max()) == collectorGroupKind) {
        fapOfGroup_[static_cast<U32>(std::stoul(id))] = index->asUnsigned(std::numeric_limits<U32>::max());
      }
    }
  }

  /// The text of accelerated sFlow's trap entry `image` on `chip`; null for one that leads to no collector group.
  std::optional<std::string> text(const Sim::ChipStore& chip, const Sim::ChipStore::Image& image) const {
    const AsicUtils::AccessorClass* trapTable = AsicUtils::Catalogue::find("FwdActProfileTable");
    const auto destination = trapTable ? trapTable->field(chip.chipType(), "destinationValue") : std::nullopt;
    if (!destination) {
      return std::nullopt;
    }
    const auto encoded = static_cast<U32>(destination->decode(image).bits(0, destination->width));
    const Hardware::Duve::DestinationId decoded =
        Hardware::Duve::DestinationId::decodeDestId(Hardware::Duve::chipTypeToFapType(chip.chipType()), encoded);
    const auto group = fapOfGroup_.find(decoded.destination());
    if (decoded.idType() != Hardware::Duve::DestinationId::idTypeMulticast || group == fapOfGroup_.end()) {
      return std::nullopt;
    }
    Sim::ChipStore::Image rest = image;
    destination->encode(rest, Raw1024());
    return fmt::format("{} collector group {},{}", hexImage(rest), collectorGroupKind, group->second);
  }

 private:
  /// The multicast group kind of accelerated sFlow's collector groups; their index is the FAP id.
  static constexpr U64 collectorGroupKind = 23;

  /// The FAP of each collector group, by the group's id.
  std::map<U32, U64> fapOfGroup_;
};

/// The entity at `path`, null where the state database has none yet.
Qel::Value readIfThere(TestSwitch& sw, const std::string& path) {
  try {
    return sw.read(path);
  } catch (const Qel::ValueError&) {
    return Qel::Value();
  }
}

/// The mirror multicast trap sends what the recycle ports of multi-destination sessions trap to the multicast group of
/// a session, with the session's id, and the multicast service numbers its groups in the order in which they are asked
/// for: the group stands apart as a destination of its kind (`> destination > KIND`), so that a comparison can rename
/// it as the group that it is. Every such session shares the one trap, and each new group of a session points the
/// trap at that session, while one that loses its group leaves the trap with another that has one: with several
/// multi-destination sessions, which of them it names depends on the order of the changes, and a start meets them in
/// an order of its own. Then the trap is compared by whether it names one of them with its own group, not by which.
class MirrorMulticastTrap {
 public:
  explicit MirrorMulticastTrap(TestSwitch& sw) {
    const Qel::Value status = readIfThere(sw, "hardware/duve/mivo");
    const Qel::Value* groups = status.find("mirrorMultiDestinationMap");
    for (const auto& [session, entry] :
         groups && groups->isMap() ? groups->asMap() : std::vector<Qel::Value::Member>{}) {
      const Qel::Value* destination = entry.find("destination");
      const Qel::Value* number = destination ? destination->find("destination") : nullptr;
      const auto group = number ? number->asUnsigned(std::numeric_limits<U32>::max()) : 0;
      if (group != Hardware::Duve::DestinationId::destNone) {
        groupOfSession_[std::stoull(session)] = static_cast<U32>(group);
      }
    }
  }

  /// The trap entry `image` on `chip` as `snapshot` holds it at `place`.
  void addTo(HardwareSnapshot& snapshot, const std::string& place, const Sim::ChipStore& chip,
             const Sim::ChipStore::Image& image) const {
    const AsicUtils::AccessorClass* trapTable = AsicUtils::Catalogue::find("FwdActProfileTable");
    const auto destination = trapTable ? trapTable->field(chip.chipType(), "destinationValue") : std::nullopt;
    const auto session =
        trapTable ? trapTable->field(chip.chipType(), "forwardingLayerAdditionalInfovalue") : std::nullopt;
    if (!destination || !session) {
      snapshot[place] = hexImage(image);
      return;
    }
    const Hardware::Duve::DestinationId decoded = Hardware::Duve::DestinationId::decodeDestId(
        Hardware::Duve::chipTypeToFapType(chip.chipType()),
        static_cast<U32>(destination->decode(image).bits(0, destination->width)));
    if (decoded.idType() == Hardware::Duve::DestinationId::idTypeNone) {
      snapshot[place] = hexImage(image);
      return;
    }
    Sim::ChipStore::Image rest = image;
    destination->encode(rest, Raw1024());
    const auto named = groupOfSession_.find(session->decode(image).bits(0, session->width));
    if (groupOfSession_.size() > 1 && decoded.idType() == Hardware::Duve::DestinationId::idTypeMulticast &&
        named != groupOfSession_.end() && named->second == decoded.destination()) {
      session->encode(rest, Raw1024());
      snapshot[place] = hexImage(rest) + " a multi-destination session's group, with its id";
      return;
    }
    snapshot[place] = hexImage(rest);
    snapshot[fmt::format("{} > destination > {}", place, +decoded.idType())] = std::to_string(decoded.destination());
  }

 private:
  /// The multicast group of each multi-destination session, by its id.
  std::map<U64, U32> groupOfSession_;
};

/// A sampled copy in append mode carries a system header of the agent's own, whose FTMH may name an outlif that the
/// egress-resource service gave (accelerated sFlow's, one for each FAP), or, in the Jericho3 FPP mode, that the chip
/// resource manager's table placed. Both give their outlifs first-free in the order of the requests, and a start asks
/// in an order of its own: such an outlif stands apart (`> outlif`), so that a comparison can rename it as the answer
/// that it is.
class AppendedOutlifs {
 public:
  explicit AppendedOutlifs(TestSwitch& sw) {
    const Qel::Value status = readIfThere(sw, "hardware/duve/l3/egressResource/status/duvemivo");
    const Qel::Value* clients = status.find("client");
    for (const auto& [client, lists] :
         clients && clients->isMap() ? clients->asMap() : std::vector<Qel::Value::Member>{}) {
      for (const auto& [list, answers] : lists.members) {
        for (const auto& [key, outlif] : answers.members) {
          given_.insert(outlif.asUnsigned(std::numeric_limits<U32>::max()));
        }
      }
    }
    const Qel::Value table = readIfThere(sw, "sim/resourceTable");
    const Qel::Value* entries = table.find("entry");
    for (const auto& [key, entry] :
         entries && entries->isMap() ? entries->asMap() : std::vector<Qel::Value::Member>{}) {
      if (const Qel::Value* outlif = entry.find("outlif"); outlif && outlif->isScalar()) {
        given_.insert(outlif->asUnsigned(std::numeric_limits<U32>::max()));
      }
    }
  }

  /// Whether `at` on `chip` holds a sniff's system-header entry, whose outlif `addTo` then puts apart.
  bool holds(const Sim::ChipStore& chip, const Sim::ChipStore::Location& at) {
    auto [found, added] = places_.try_emplace(chip.chipType());
    if (added) {
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("SnifSysHeaderInfoTable");
      for (const AsicUtils::Position& position :
           table ? table->positions(chip.chipType()) : std::vector<AsicUtils::Position>{}) {
        if (const auto place = Sim::ChipStore::Location::of(*table, chip.chipType(), position)) {
          found->second.insert(*place);
        }
      }
    }
    return found->second.contains(at);
  }

  void addTo(HardwareSnapshot& snapshot, const std::string& place, const Sim::ChipStore& chip,
             const Sim::ChipStore::Image& image) const {
    using Hardware::Duve::NewSystemHeader;
    const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("SnifSysHeaderInfoTable");
    const auto header = table->field(chip.chipType(), "newSystemHeader");
    const auto appends = table->field(chip.chipType(), "sniffAppendMode");
    if (header && appends && appends->decode(image).bits(0, appends->width) != 0) {
      Raw1024 bits = header->decode(image);
      const U64 outlif = bits.bits(NewSystemHeader::mcidOrOutlifBit, NewSystemHeader::mcidOrOutlifBits);
      if (given_.contains(outlif)) {
        Sim::ChipStore::Image rest = image;
        bits.bitsIs(NewSystemHeader::mcidOrOutlifBit, NewSystemHeader::mcidOrOutlifBits, 0);
        header->encode(rest, bits);
        snapshot[place] = hexImage(rest);
        snapshot[place + " > outlif"] = std::to_string(outlif);
        return;
      }
    }
    snapshot[place] = hexImage(image);
  }

 private:
  /// Every outlif that the service has given the agent.
  std::set<U64> given_;
  std::map<Hardware::ChipType, std::set<Sim::ChipStore::Location>> places_;
};

/// A snapshot's place of a chip's table or register entry.
std::string chipPlace(U16 chip, const Sim::ChipStore::Location& at) {
  return fmt::format("chip {} block {} access {} address {:#x}", chip, at.dstBlk, at.accType, at.schanAddr);
}

}  // namespace

std::map<std::string, U64> publishedEpmfProfiles(TestSwitch& sw) {
  std::map<std::string, U64> profiles;
  const Qel::Value egressAcl = sw.read("hardware/duve/mirror/egressAcl/status");
  if (const Qel::Value* published = egressAcl.find("epmfMirrorProfileInfo"); published && published->isMap()) {
    for (const auto& [session, profile] : published->asMap()) {
      profiles[session] = profile.asUnsigned(std::numeric_limits<U8>::max());
    }
  }
  return profiles;
}

HardwareSnapshot hardwareSnapshot(TestSwitch& sw) {
  HardwareSnapshot snapshot;
  auto& chips = sw.peer<Sim::Chips>();
  const AsicUtils::AccessorClass* trapTable = AsicUtils::Catalogue::find("FwdActProfileTable");
  const CollectorGroups collectorGroups(sw);
  const MirrorMulticastTrap mirrorMulticastTrap(sw);
  AppendedOutlifs appendedOutlifs(sw);
  std::set<U64> heldEpmf;
  for (const auto& [session, profile] : publishedEpmfProfiles(sw)) {
    heldEpmf.insert(profile);
  }
  for (U16 id = 0; id < 64; ++id) {
    const Sim::ChipStore* chip = chips.chip(Hardware::Duve::FapId(id));
    if (!chip) {
      continue;
    }
    std::set<Sim::ChipStore::Location> mirrorMulticastTraps;
    std::set<Sim::ChipStore::Location> collectorTraps;
    for (const AsicUtils::Position& position :
         trapTable ? trapTable->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
      if (position.tableEntry != multiDestinationTrap && position.tableEntry != sflowCollectorTrap) {
        continue;
      }
      if (const auto at = Sim::ChipStore::Location::of(*trapTable, chip->chipType(), position)) {
        (position.tableEntry == multiDestinationTrap ? mirrorMulticastTraps : collectorTraps).insert(*at);
      }
    }
    const TxProfiles txProfiles(*chip, heldEpmf);
    for (const auto& [at, image] : chip->entries()) {
      const std::optional<std::string> byGroup =
          collectorTraps.contains(at) ? collectorGroups.text(*chip, image) : std::nullopt;
      const std::string text = txProfiles.text(at, image).value_or(byGroup.value_or(hexImage(image)));
      if (isTcamWord(at) || text.empty()) {
        continue;
      }
      if (mirrorMulticastTraps.contains(at)) {
        mirrorMulticastTrap.addTo(snapshot, chipPlace(id, at), *chip, image);
      } else if (appendedOutlifs.holds(*chip, at)) {
        appendedOutlifs.addTo(snapshot, chipPlace(id, at), *chip, image);
      } else {
        snapshot[chipPlace(id, at)] = text;
      }
    }
    for (const auto& [key, image] : chip->exactMatch()) {
      const std::string place =
          fmt::format("chip {} {} table {} key {:#x}", id, key.layout, key.physicalTable, key.key);
      // An egress LIF's OAM counter is a number that its owner gives out: it stands apart, so that a comparison can
      // rename it.
      const AsicUtils::AccessorClass* layout = AsicUtils::Catalogue::find(key.layout);
      const auto counter =
          layout && key.layout == "EgressOamLifDb" ? layout->field(chip->chipType(), "oamCounterBase") : std::nullopt;
      if (counter && image.size() * 8 >= std::size_t(counter->offset) + counter->width) {
        Sim::ChipStore::Image rest = image;
        snapshot[place + " > oamCounterBase"] = fmt::format("{}", counter->decode(image).bits(0, counter->width));
        counter->encode(rest, Raw1024());
        snapshot[place] = hexImage(rest);
      } else {
        snapshot[place] = hexImage(image);
      }
    }
  }
  const Qel::Value switchKnobs = sw.read("sim/switch");
  if (const Qel::Value* faps = switchKnobs.find("fap"); faps && faps->isMap()) {
    for (const auto& [name, fap] : faps->asMap()) {
      // A FAP of the knobs whose chip has not come, or has gone, has no TCAM.
      if (sw.peer<Sim::Chips>().find(name)) {
        addTcamEntries(snapshot, name, sw.read("sim/tcam/" + name));
      }
    }
  }
  // Each entry of a share stands apart, and one of zero puts the same bits into the chip as no entry: only its bits
  // count. A FAP's mask counts only while the share holds an entry of the FAP: over none it puts nothing into the
  // chip, and the agent sets it up whenever it writes a first entry, be it taken away at once.
  for (const Pelto::String& path : Vantry::PathTypes::below("hardware/duve/shared-table/")) {
    Qel::Value share = sw.read(path);
    std::set<std::string> fapsWithEntries;
    for (auto& [attribute, value] : share.members) {
      if (attribute == "entry") {
        for (const auto& [key, entry] : value.members) {
          fapsWithEntries.insert(key.substr(0, key.find(',')));
          const std::string& digits = entry.asText();
          if (digits.find_first_not_of('0', digits.starts_with("0x") ? 2 : 0) != std::string::npos) {
            snapshot[fmt::format("{} entry {}", path, key)] = digits;
          }
        }
        value.members.clear();
      }
    }
    for (auto& [attribute, value] : share.members) {
      if (attribute == "entryMask") {
        std::erase_if(value.members,
                      [&](const Qel::Value::Member& mask) { return !fapsWithEntries.contains(mask.first); });
      }
    }
    snapshot[path] = share.stringValue();
  }
  return snapshot;
}

namespace {

/// The multicast clients of the agent, by the names of their directories.
constexpr std::array multicastClients{"DuveMivoTapAgg", "DuveMivoTapAggNhg", "DuveMivoMirroring", "DuveMivoSflowAccel"};

/// The multicast group kind whose index is a FAP id, which a restart keeps; that of the other kinds is the id of the
/// agent's component that asked for the group, which a start gives out afresh in an order of its own.
constexpr U64 multicastKindIndexedByFap = 23;

/// A multicast group's or a request's kind, and its index where a restart keeps it.
std::string multicastKey(const Qel::Value& key) {
  const Qel::Value* kind = key.find("kind");
  const Qel::Value* index = key.find("index");
  const U64 kindNumber = kind ? kind->asUnsigned(std::numeric_limits<U16>::max()) : 0;
  return kindNumber == multicastKindIndexedByFap && index ? fmt::format("kind {} index {}", kindNumber, index->asText())
                                                          : fmt::format("kind {}", kindNumber);
}

/// Counts `place` once more in `snapshot`: places that a restart may number afresh are named by what they hold, and
/// two of them may hold the same.
void countIn(HardwareSnapshot& snapshot, const std::string& place) {
  const auto [at, added] = snapshot.try_emplace(place, "1");
  if (!added) {
    at->second = std::to_string(std::stoul(at->second) + 1);
  }
}

/// `value` without the members named in `names`, as text.
std::string without(Qel::Value value, std::initializer_list<std::string_view> names) {
  std::erase_if(value.members, [&](const Qel::Value::Member& member) {
    return std::ranges::find(names, member.first) != names.end();
  });
  return value.stringValue();
}

const std::vector<Qel::Value::Member>& membersOf(const Qel::Value* value) {
  static const std::vector<Qel::Value::Member> none;
  return value && value->isMap() ? value->asMap() : none;
}

}  // namespace

// The multicast service numbers its groups in the order in which they are asked for, and the agent numbers its
// components (a group's index) as a start meets them: groups and requests count by kind and what they hold, and the
// service's ids, the request ids and answer ids are left out, as are the grants' versions, which rise with each answer.
// The outlif peer and the egress-resource service keep what they gave for as long as the request stands, and their
// numbers stand as given.
HardwareSnapshot peerSnapshot(TestSwitch& sw) {
  HardwareSnapshot snapshot;
  for (const char* knobs : {"sim/multicast", "sim/recirc", "sim/egressResource", "sim/outlif"}) {
    snapshot[knobs] = without(sw.read(knobs), {"group"});
  }
  const Qel::Value multicast = sw.read("sim/multicast");
  for (const auto& [id, group] : membersOf(multicast.find("group"))) {
    const Qel::Value* member = group.find("member");
    countIn(snapshot, fmt::format("sim/multicast group {} member {}", multicastKey(group),
                                  member ? member->stringValue() : "null"));
  }
  for (const char* client : multicastClients) {
    const std::string path = fmt::format("hardware/duve/mcastGroup/config/{}/ClientConfig", client);
    const Qel::Value config = readIfThere(sw, path);
    for (const auto& [key, request] : membersOf(config.find("request"))) {
      const Qel::Value* requestKey = request.find("key");
      countIn(snapshot, fmt::format("{} request {} {}", path, requestKey ? multicastKey(*requestKey) : key,
                                    without(request, {"key", "requestId"})));
    }
  }
  const Qel::Value responses = readIfThere(sw, "hardware/duve/mcastGroup/status");
  for (const auto& [key, response] : membersOf(responses.find("response"))) {
    const Qel::Value* responseKey = response.find("key");
    const Qel::Value* success = response.find("success");
    countIn(snapshot,
            fmt::format("hardware/duve/mcastGroup/status response {} success {}",
                        responseKey ? multicastKey(*responseKey) : key, success ? success->stringValue() : "null"));
  }
  using namespace Hardware::Duve::Recirculation;
  for (const auto& [path, list] : {std::pair{mivoRequestPath, "request"}, std::pair{mivoGrantPath, "grant"}}) {
    const Qel::Value clients = readIfThere(sw, path);
    for (const auto& [client, dir] : membersOf(clients.find("client"))) {
      for (const auto& [name, entry] : membersOf(dir.find(list))) {
        snapshot[fmt::format("{} client {} {} {}", path, client, list, name)] = without(entry, {"version"});
      }
    }
  }
  for (const auto& [path, kind] : {std::pair{"hardware/duve/l3/egressResource/config/duvemivo", "request"},
                                   std::pair{"hardware/duve/l3/egressResource/status/duvemivo", "answer"}}) {
    const Qel::Value clients = readIfThere(sw, path);
    for (const auto& [client, dir] : membersOf(clients.find("client"))) {
      for (const auto& [list, keys] : dir.members) {
        for (const Qel::Value& key : keys.items) {
          snapshot[fmt::format("{} client {} {} {}", path, client, list, key.stringValue())] = kind;
        }
        for (const auto& [key, outlif] : keys.members) {
          snapshot[fmt::format("{} client {} {} {}", path, client, list, key)] = outlif.stringValue();
        }
      }
    }
  }
  // The outlif peer gives a TAP group an outlif while the agent publishes the group's destination record, and a tool
  // port one in mode Jericho.
  const Qel::Value mivo = readIfThere(sw, Hardware::Duve::Mivo::mivoStatusPath);
  for (const auto& [group, destination] : membersOf(mivo.find("destination"))) {
    snapshot[fmt::format("{} destination {}", Hardware::Duve::Mivo::mivoStatusPath, group)] = "published";
  }
  for (const auto& [intf, outlif] : membersOf(mivo.find("toolPortToOutLifMap"))) {
    snapshot[fmt::format("{} toolPortToOutLifMap {}", Hardware::Duve::Mivo::mivoStatusPath, intf)] =
        outlif.stringValue();
  }
  const Qel::Value tunnel = readIfThere(sw, Hardware::Duve::Mivo::tunnelStatusPath);
  for (const auto& [group, entry] : membersOf(tunnel.find("groupIdOutlifMap"))) {
    snapshot[fmt::format("{} groupIdOutlifMap {}", Hardware::Duve::Mivo::tunnelStatusPath, group)] =
        entry.stringValue();
  }
  // The label that postcard asks the label service to bind to each interface of a policy, by family, as the
  // comparison with a cold start names it.
  for (const char* path :
       {"hardware/duve/ipkgvLabel/config/mivoPostcard", "hardware/duve/ipkgvLabel/config/mivoIp6Postcard"}) {
    const Qel::Value config = readIfThere(sw, path);
    for (const auto& [intf, label] : membersOf(config.find("ipkgvConfig"))) {
      snapshot[fmt::format("{} > ipkgvConfig > {}", path, intf)] = label.stringValue();
    }
  }
  return snapshot;
}

std::string chipEntryName(TestSwitch& sw, const std::string& place) {
  unsigned fap = 0;
  Sim::ChipStore::Location at;
  if (std::sscanf(place.c_str(), "chip %u block %u access %u address %x", &fap, &at.dstBlk, &at.accType,
                  &at.schanAddr) != 4) {
    return place;
  }
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  for (const AsicUtils::AccessorClass* accessorClass :
       chip ? AsicUtils::Catalogue::all() : decltype(AsicUtils::Catalogue::all()){}) {
    for (const AsicUtils::Position& position : accessorClass->positions(chip->chipType())) {
      if (Sim::ChipStore::Location::of(*accessorClass, chip->chipType(), position) == at) {
        return fmt::format("{} {} \"{},{},{}\"", place, accessorClass->name(), position.identifier, position.arrayIndex,
                           position.tableEntry);
      }
    }
  }
  return place;
}

void leaveOutDiffering(HardwareSnapshot& before, HardwareSnapshot& after,
                       const std::function<bool(const std::string&)>& leftOut) {
  for (auto* side : {&before, &after}) {
    std::erase_if(*side, [&](const auto& entry) {
      const auto* other = side == &before ? &after : &before;
      const auto found = other->find(entry.first);
      return (found == other->end() || found->second != entry.second) && leftOut(entry.first);
    });
  }
}

std::map<std::string, PostcardOutcome> postcardOutcomes(TestSwitch& sw) {
  const Qel::Value status = readIfThere(sw, "/postcardtelemetry/samplePolicies/status/duvePostcard");
  const Qel::Value config = readIfThere(sw, "postcardtelemetry/samplePolicies/input/cli");
  const Qel::Value* policies = status.find("policy");
  const Qel::Value* pmapType = config.find("pmapType");
  const Qel::Value* pmaps = pmapType ? pmapType->find("pmap") : nullptr;
  std::map<std::string, PostcardOutcome> outcomes;
  if (!policies || !policies->isMap() || !pmaps) {
    return outcomes;
  }
  for (const auto& [name, policy] : policies->asMap()) {
    const Qel::Value* pmap = pmaps->find(name);
    const Qel::Value* statusType = policy.find("statusType");
    const Qel::Value* reason = policy.find("status");
    if (!pmap || !statusType || !reason) {
      continue;
    }
    const Qel::Value* aclType = pmap->find("aclType");
    const bool ip6 = aclType && aclType->asUnsigned(std::numeric_limits<U8>::max()) == 1;
    outcomes[name] = {
        .database = ip6 ? unsigned{VazaVivo::dbIp6PostcardPolicy} : unsigned{VazaVivo::dbIp4PostcardPolicy},
        .installed = statusType->asUnsigned(std::numeric_limits<U8>::max()) == 0,
        .refused = reason->asText() == "Hardware resources insufficient" ||
                   reason->asText() == "Feature not supported" || reason->asText() == "Unknown failure" ||
                   reason->asText() == "Hardware programming timeout"};
  }
  return outcomes;
}

std::set<std::string> postcardCarriers(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/mivo");
  const Qel::Value* carriers = status.find("postcardIntf");
  std::set<std::string> intfs;
  for (const Qel::Value& intf : carriers && carriers->isList() ? carriers->asList() : std::vector<Qel::Value>{}) {
    intfs.insert(intf.asText());
  }
  return intfs;
}

/// Whether a snapshot's place holds postcard's snoop path, which a policy's sampled copies take: the command of snoop
/// code 177, or sniff profile 15 of sniff type 0 on a core.
bool isPostcardSnoopPath(TestSwitch& sw, const std::string& place) {
  const std::string name = chipEntryName(sw, place);
  for (const auto& [table, entry] : {std::pair<std::string_view, unsigned>{"SnoopCodeToCmd", 177},
                                     {"SnifActionTable", 15},
                                     {"SnifSysHeaderInfoTable", 15},
                                     {"IhbSnifActProfile", 15}}) {
    const std::string named = fmt::format(" {} \"", table);
    const std::size_t at = name.find(named);
    unsigned core = 0;
    unsigned index = 0;
    if (at != std::string::npos && std::sscanf(name.c_str() + at + named.size(), "%u,0,%u\"", &core, &index) == 2) {
      return index == entry;
    }
  }
  return false;
}

namespace {

/// Whether the mirroring configuration monitors congestion for `session`, or an egress ACL of the ACL programming's own
/// configuration mirrors to it: then the start programs the session before it gives up the profiles published earlier,
/// and keeps its profile.
bool keepsEpmfProfileOverRestart(TestSwitch& sw, const std::string& session) {
  const Qel::Value mirroring = readIfThere(sw, "mirroring/config");
  const Qel::Value* sessions = mirroring.find("session");
  const Qel::Value* config = sessions ? sessions->find(session) : nullptr;
  const Qel::Value* congestion = config ? config->find("congestionMonitor") : nullptr;
  if (congestion && congestion->asBool()) {
    return true;
  }
  const Qel::Value acl = readIfThere(sw, "hardware/duve/mirror/acl/config");
  const Qel::Value* records = acl.find("filteredTxMirrorInfo");
  return records && std::ranges::any_of(records->members, [&](const Qel::Value::Member& record) {
           const Qel::Value* named = record.second.find("session");
           return named && named->asText() == session;
         });
}

/// The elements of an egress PMF map's text ("<rest> profiles <profile 0> ... <profile 3>"), those of the profiles in
/// `moved` as a sorted list, where a free one, which leads to its own number, counts as "free".
std::optional<std::string> epmfMapLeads(const std::string& text, const std::set<U64>& moved) {
  const std::size_t at = text.find(" profiles ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream elements(text.substr(at + std::string_view(" profiles ").size()));
  std::string kept = text.substr(0, at);
  std::vector<std::string> leads;
  std::string element;
  for (U64 profile = 0; elements >> element; ++profile) {
    if (!moved.contains(profile)) {
      kept += " " + element;
    } else {
      leads.push_back(element == std::to_string(profile) ? "free" : element);
    }
  }
  std::ranges::sort(leads);
  return fmt::format("{} moved {}", kept, fmt::join(leads, " "));
}

}  // namespace

/// The places of the egress PMF maps of every chip.
std::set<std::string> epmfMapPlaces(TestSwitch& sw) {
  std::set<std::string> places;
  const AsicUtils::AccessorClass* map = AsicUtils::Catalogue::find("CfgMapSniffToMirrorAction");
  for (U16 id = 0; id < 64 && map; ++id) {
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id));
    for (const AsicUtils::Position& position :
         chip ? map->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
      if (const auto at = Sim::ChipStore::Location::of(*map, chip->chipType(), position)) {
        places.insert(chipPlace(id, *at));
      }
    }
  }
  return places;
}

void renameEpmfProfilesAs(TestSwitch& sw, HardwareSnapshot& snapshot, const HardwareSnapshot& other) {
  const std::string published = "hardware/duve/mirror/egressAcl/status > epmfMirrorProfileInfo > ";
  std::map<U64, U64> to;
  std::set<U64> taken;
  for (auto place = snapshot.lower_bound(published); place != snapshot.end() && place->first.starts_with(published);
       ++place) {
    const auto there = other.find(place->first);
    if (there == other.end()) {
      continue;
    }
    const U64 from = std::stoull(place->second);
    const U64 into = std::stoull(there->second);
    if (to.contains(from) || taken.contains(into)) {
      return;
    }
    to.emplace(from, into);
    taken.insert(into);
  }
  // A profile that the renaming takes for another gives its own number to one that nobody's is renamed into.
  std::vector<U64> vacant;
  for (const auto& [from, into] : to) {
    if (!taken.contains(from)) {
      vacant.push_back(from);
    }
  }
  for (const U64 into : taken) {
    if (!to.contains(into)) {
      to.emplace(into, vacant.back());
      vacant.pop_back();
    }
  }
  if (std::ranges::all_of(to, [](const auto& renamed) { return renamed.first == renamed.second; })) {
    return;
  }
  for (auto place = snapshot.lower_bound(published); place != snapshot.end() && place->first.starts_with(published);
       ++place) {
    if (const auto renamed = to.find(std::stoull(place->second)); renamed != to.end()) {
      place->second = std::to_string(renamed->second);
    }
  }
  for (const std::string& place : epmfMapPlaces(sw)) {
    const auto entry = snapshot.find(place);
    const std::size_t at = entry == snapshot.end() ? std::string::npos : entry->second.find(" profiles ");
    if (at == std::string::npos) {
      continue;
    }
    std::istringstream read(entry->second.substr(at + std::string_view(" profiles ").size()));
    std::vector<std::string> elements;
    for (std::string element; read >> element;) {
      elements.push_back(element);
    }
    std::vector<std::string> renamed = elements;
    for (const auto& [from, into] : to) {
      if (from < elements.size() && into < elements.size()) {
        // A free profile leads to its own number.
        renamed[into] = elements[from] == std::to_string(from) ? std::to_string(into) : elements[from];
      }
    }
    entry->second = fmt::format("{} profiles {}", entry->second.substr(0, at), fmt::join(renamed, " "));
  }
  // The congestion entry's payload names its session's profile p as the mirror action profile 2p + 1.
  const std::vector<AsicUtils::FieldInfo> exemFields = Hardware::Duve::ExemEntry::fields();
  const auto payload = std::ranges::find(exemFields, std::string_view("payload"), &AsicUtils::FieldInfo::name);
  constexpr U32 profileOffset = 6;
  constexpr U32 profileMask = 0xF;
  for (auto& [place, text] : snapshot) {
    if (payload == exemFields.end() || !place.starts_with("chip ") ||
        place.find(fmt::format(" {} table ", Hardware::Duve::ExemEntry::layoutName)) == std::string::npos) {
      continue;
    }
    Sim::ChipStore::Image image = imageOfHex(text);
    Raw1024 word = payload->decode(image);
    const U64 actionProfile = (word.bits(0, 32) >> profileOffset) & profileMask;
    const auto renamed = actionProfile % 2 == 1 ? to.find(actionProfile / 2) : to.end();
    if (renamed != to.end()) {
      word.bitsIs(0, 32,
                  (word.bits(0, 32) & ~U64{profileMask << profileOffset}) | ((2 * renamed->second + 1) & profileMask)
                                                                                << profileOffset);
      payload->encode(image, word);
      text = hexImage(image);
    }
  }
}

void exceptRenumberedEpmfProfiles(TestSwitch& sw, const std::map<std::string, U64>& profilesBefore,
                                  HardwareSnapshot& before, HardwareSnapshot& after) {
  std::set<U64> moved;
  for (const auto& [session, profile] : publishedEpmfProfiles(sw)) {
    const auto was = profilesBefore.find(session);
    if (was != profilesBefore.end() && was->second != profile && !keepsEpmfProfileOverRestart(sw, session)) {
      moved.insert({was->second, profile});
    }
  }
  if (moved.empty()) {
    return;
  }
  const std::set<std::string> epmfMaps = epmfMapPlaces(sw);
  const HardwareSnapshot beforeAsWas = before;
  const HardwareSnapshot afterAsWas = after;
  leaveOutDiffering(before, after, [&](const std::string& place) {
    const auto one = beforeAsWas.find(place);
    const auto other = afterAsWas.find(place);
    if (one == beforeAsWas.end() || other == afterAsWas.end() || !epmfMaps.contains(place)) {
      return false;
    }
    const std::optional<std::string> leads = epmfMapLeads(one->second, moved);
    return leads && leads == epmfMapLeads(other->second, moved);
  });
}

std::string differences(TestSwitch& sw, const HardwareSnapshot& before, const HardwareSnapshot& after) {
  std::set<std::string> places;
  for (const auto* side : {&before, &after}) {
    for (const auto& [place, content] : *side) {
      const auto* other = side == &before ? &after : &before;
      const auto found = other->find(place);
      if (found == other->end() || found->second != content) {
        places.insert(place);
      }
    }
  }
  std::string text;
  for (const std::string& place : places) {
    const auto was = before.find(place);
    const auto is = after.find(place);
    text += fmt::format("  {}:\n    before: {}\n    after:  {}\n", chipEntryName(sw, place),
                        was == before.end() ? "nothing" : was->second, is == after.end() ? "nothing" : is->second);
  }
  return text;
}
