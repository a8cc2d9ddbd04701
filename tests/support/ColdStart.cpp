#include "tests/support/ColdStart.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "host/Yaml.h"
#include "platform/duve/DestinationId.h"
#include "platform/entities/VazaVivo.h"
#include "sim/Chips.h"

namespace {

/// The records that the agent publishes, and those in which a peer answers its requests, but for the shares of the
/// shared tables, which `hardwareSnapshot` holds.
const std::vector<std::string> publishedPaths{
    "hardware/duve/mivo",
    "hardware/duve/mcastGroup/config/DuveMivoTapAgg/ClientConfig",
    "hardware/duve/mcastGroup/config/DuveMivoTapAggNhg/ClientConfig",
    "hardware/duve/mcastGroup/config/DuveMivoMirroring/ClientConfig",
    "hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig",
    "hardware/duve/mcastGroup/status",
    "sim/multicast",
    "hardware/duve/system/recirc/duveMivoRequest",
    "hardware/duve/system/recirc/duveMivoGrant",
    "hardware/duve/l3/egressResource/config/duvemivo",
    "hardware/duve/l3/egressResource/status/duvemivo",
    "hardware/duve/tcam/request/mivoTcam",
    "hardware/duve/tcam/grantStatus",
    "veldra/sharedauditrequest//DuveMivoSharedTcam",
    "interface/errdisable/cause/tap-port-init-j2",
    "tapagg/pmapgroupstatus",
    "tapagg/componentstatus",
    "hardware/tcam/profiles/input/tapagg",
    "ptpTimeSync/featureConfig",
    "bridging/flush/request/duvemivo",
    "hardware/duve/sflow/intfStatus",
    "hardware/duve/sflowAccel/sflowPPMapping",
    "hardware/sflowAccel/status/duve",
    "hardware/duve/sflow/sflowSubIntfStatCodeMap",
    "hardware/duve/tunnel/intfLifFeature/config/DuveMivo",
    "flexCounter/featureConfigDir/duveMivo",
    "hardware/nox/nexthopGroup/config/tapagg",
    "hardware/nox/nexthopGroup/status/tapagg",
    "hardware/duve/virtualRegister/config/DuveMivo",
    "hardware/duve/mirror/egressAcl/status",
    "hardware/duve/ipkgvLabel/config/mivoPostcard",
    "hardware/duve/ipkgvLabel/config/mivoIp6Postcard",
    "hardware/duve/ipkgvLabel/status/mivoPostcard",
    "hardware/duve/ipkgvLabel/status/mivoIp6Postcard",
    "/postcardtelemetry/samplePolicies/status/duvePostcard",
    "hardware/dropExport/dropExportHwAgentStatus/DuveMivo",
    "hardware/duve/tapagg/mcastNhgSelection",
    "hardware/duve/tunnel/tapagg",
    "sim/resourceTable",
    // What the platform makes of the switch's FAPs: the same on both sides, or the cold start is not of the same FAPs.
    "sim/switch",
    "hardware/duve/system/status/duve",
};

Qel::Value readOrNull(TestSwitch& sw, const std::string& path) {
  try {
    return sw.read(path);
  } catch (const Qel::ValueError&) {
    return Qel::Value();
  }
}

/// Puts a multicast group's index under its kind, `{index: {kind: index}}`, so that a renaming tells the spaces apart.
void indexUnderKind(Qel::Value& group) {
  const Qel::Value* kind = group.find("kind");
  if (!kind || !kind->isScalar()) {
    return;
  }
  const std::string kindText = kind->stringValue();
  for (auto& [field, index] : group.members) {
    if (field == "index" && index.isScalar()) {
      Qel::Value byKind = Qel::Value::map();
      byKind.add(kindText, index);
      index = std::move(byKind);
    }
  }
}

/// Puts each destination's number under its kind, `{destination: {idType: number}}`, so that a renaming tells the
/// spaces apart: a multicast group's id, a nexthop group's index and a system port are numbers of different spaces.
void destinationUnderKind(Qel::Value& value) {
  if (!value.isMap()) {
    return;
  }
  const Qel::Value* idType = value.find("idType");
  for (auto& [field, member] : value.members) {
    if (field == "destination" && member.isScalar() && idType && idType->isScalar()) {
      Qel::Value byKind = Qel::Value::map();
      byKind.add(idType->stringValue(), member);
      member = std::move(byKind);
    } else {
      destinationUnderKind(member);
    }
  }
}

/// The TCAM action that holds an entry's destination, in the chip's 21 bits.
constexpr std::string_view tcamDestinationAction = "1";

/// A TCAM entry's destination under its kind, `{idType: number}`, as `destinationUnderKind` puts those of the published
/// records, so that a group's id in the TCAM is renamed as the group that it is, and a port against a group is a
/// difference. A LAG's partition stands beside its number. What decodes to no destination stays as it is.
Qel::Value tcamDestination(const Qel::Value& field, Hardware::Duve::FapType fapType) {
  using Hardware::Duve::DestinationId;
  const DestinationId destination =
      DestinationId::decodeDestId(fapType, static_cast<U32>(field.asUnsigned(DestinationId::encodedNone)));
  if (destination.idType() == DestinationId::idTypeNone) {
    return field;
  }
  Qel::Value byKind = Qel::Value::map();
  byKind.add(std::to_string(+destination.idType()), Qel::Value::number(std::to_string(destination.destination())));
  if (destination.partition() != Hardware::Duve::LagPartition::partitionUndefined_) {
    byKind.add("partition", Qel::Value::number(std::to_string(+static_cast<U8>(destination.partition()))));
  }
  return byKind;
}

/// Puts the destination of a TCAM entry, `{action: {1: encoded}}`, under its kind.
void tcamDestinationUnderKind(Qel::Value& entry, Hardware::Duve::FapType fapType) {
  for (auto& [name, actions] : entry.members) {
    if (name != "action") {
      continue;
    }
    for (auto& [action, field] : actions.members) {
      if (action == tcamDestinationAction && field.isScalar()) {
        field = tcamDestination(field, fapType);
      }
    }
  }
}

}  // namespace

void addLeaves(HardwareSnapshot& snapshot, const std::string& place, const Qel::Value& value) {
  if (value.isMap()) {
    for (const auto& [key, member] : value.members) {
      addLeaves(snapshot, place + " > " + key, member);
    }
  } else if (value.isList()) {
    // A list of maps is a set of them, as the multicast groups' members: each item by its fields' values, so that a
    // number among them can be renamed.
    const bool ofMaps = std::ranges::all_of(value.items, [](const Qel::Value& item) {
      return item.isMap() &&
             std::ranges::all_of(item.members, [](const auto& member) { return member.second.isScalar(); });
    });
    for (const Qel::Value& item : ofMaps ? value.items : std::vector<Qel::Value>{}) {
      std::vector<std::string> fields;
      for (const auto& [name, field] : item.members) {
        fields.push_back(field.scalar);
      }
      snapshot[fmt::format("{} > {}", place, fmt::join(fields, ","))] = "item";
    }
    if (!ofMaps && !value.items.empty()) {
      snapshot[place] = value.stringValue();
    }
  } else if (!value.isNull()) {
    snapshot[place] = value.scalar;
  }
}

HardwareSnapshot wholeSwitchSnapshot(TestSwitch& sw) {
  std::vector<Qel::Value::Member> noMembers;
  HardwareSnapshot snapshot;
  for (const auto& [place, content] : hardwareSnapshot(sw)) {
    // TCAM entries and the shares' masks by leaf, so that their numbers can be renamed and their masks told apart.
    if (place.starts_with("tcam ") || place.starts_with("hardware/duve/shared-table/")) {
      Qel::Value value = Host::parseYaml(content);
      // "tcam FAP database ...": the FAP's family decodes its destinations.
      const std::string fap = place.starts_with("tcam ") ? place.substr(5, place.find(' ', 5) - 5) : "";
      if (const Sim::ChipStore* chip = fap.empty() ? nullptr : sw.peer<Sim::Chips>().find(fap)) {
        tcamDestinationUnderKind(value, Hardware::Duve::chipTypeToFapType(chip->chipType()));
      }
      if (value.isMap()) {
        addLeaves(snapshot, place, value);
        continue;
      }
    }
    snapshot[place] = content;
  }
  // A request's id counts its changes, which tells the history and not the state: what counts is whether the answer
  // to a request answers its last change. So each answer that does says so in place of the id, and the requests hold
  // none; an answer to an earlier change keeps its number.
  std::map<std::string, std::string> requestIds;
  for (const std::string& path : publishedPaths) {
    if (path.starts_with("hardware/duve/mcastGroup/config/")) {
      const Qel::Value config = readOrNull(sw, path);
      const Qel::Value* requests = config.find("request");
      for (const auto& [key, request] : requests && requests->isMap() ? requests->members : noMembers) {
        if (const Qel::Value* id = request.find("requestId"); id && id->isScalar()) {
          requestIds[key] = id->stringValue();
        }
      }
    }
  }
  for (const std::string& path : publishedPaths) {
    Qel::Value value = readOrNull(sw, path);
    for (auto& [attribute, requests] : value.members) {
      const bool isConfig = path.starts_with("hardware/duve/mcastGroup/config/") && attribute == "request";
      const bool isStatus = path == "hardware/duve/mcastGroup/status" && attribute == "response";
      for (auto& [key, request] : isConfig || isStatus ? requests.members : noMembers) {
        const auto asked = requestIds.find(key);
        for (auto& [field, id] : request.members) {
          if (field == "requestId" && isStatus && asked != requestIds.end() && id.isScalar() &&
              id.stringValue() == asked->second) {
            id = Qel::Value::text("answers the request's last change");
          }
        }
        if (isConfig) {
          std::erase_if(request.members, [](const Qel::Value::Member& member) { return member.first == "requestId"; });
        }
      }
    }
    // A multicast group's index is a number of the space that its kind names: it stands under its kind.
    if (path == "sim/multicast") {
      for (auto& [attribute, groups] : value.members) {
        for (auto& [id, group] : attribute == "group" ? groups.members : noMembers) {
          indexUnderKind(group);
        }
      }
    }
    if (path == "hardware/duve/mivo") {
      destinationUnderKind(value);
    }
    // The TCAM service gives out a TCAM's banks first-free in the order in which the databases ask, and a start asks
    // in an order of its own: a grant tells how many banks it holds (the entries name their banks by rank).
    if (path == VazaVivo::grantStatusPath) {
      for (auto& [attribute, grants] : value.members) {
        for (auto& [key, grant] : attribute == "grant" ? grants.members : noMembers) {
          for (auto& [field, banks] : grant.members) {
            if (field == "bank" && banks.isList()) {
              banks = Qel::Value::number(std::to_string(banks.items.size()));
            }
          }
        }
      }
    }
    addLeaves(snapshot, path, value);
  }
  const Qel::Value switchKnobs = sw.read("sim/switch");
  if (const Qel::Value* faps = switchKnobs.find("fap"); faps && faps->isMap()) {
    for (const auto& [name, fap] : faps->asMap()) {
      addLeaves(snapshot, "sim/eventor/" + name, readOrNull(sw, "sim/eventor/" + name));
    }
  }
  return snapshot;
}

Qel::Value patchToward(const Qel::Value& have, const Qel::Value& want) {
  if (!have.isMap() || !want.isMap()) {
    return want;
  }
  Qel::Value patch = Qel::Value::map();
  patch.keyKind = want.keyKind;
  for (const auto& [key, member] : want.members) {
    const Qel::Value* had = have.find(key);
    if (!had) {
      patch.add(key, member);
    } else if (had->stringValue() != member.stringValue()) {
      patch.add(key, patchToward(*had, member));
    }
  }
  for (const auto& [key, member] : have.members) {
    if (!want.find(key)) {
      patch.add(key, Qel::Value());
    }
  }
  return patch;
}

void makeHold(TestSwitch& to, const std::string& path, const Qel::Value& want) {
  const Qel::Value patch = patchToward(readOrNull(to, path), want);
  if (!patch.isMap() || !patch.members.empty()) {
    to.inspector().patch(path, patch);
  }
}

namespace {

std::vector<std::string> elementsOf(std::string_view text) {
  constexpr std::string_view separator = " > ";
  std::vector<std::string> elements;
  for (;;) {
    const std::size_t next = text.find(separator);
    elements.emplace_back(text.substr(0, next));
    if (next == std::string_view::npos) {
      return elements;
    }
    text.remove_prefix(next + separator.size());
  }
}

/// A number of a space that a place holds, and how to write the place or its content with it renamed.
struct Found {
  std::string number;
  /// Whether the number is the leaf's content, else that of `element`.
  bool inContent = false;
  std::size_t element = 0;
  /// The prefix of the element before the number ("K," or "").
  std::string prefix;
};

std::optional<Found> find(const std::vector<std::string>& place, const std::string& content,
                          const std::vector<std::string>& pattern) {
  const bool leaf = pattern.back() == "=#";
  const std::size_t keyed = pattern.size() - (leaf ? 1 : 0);
  if (place.size() < keyed || (leaf && place.size() != keyed)) {
    return std::nullopt;
  }
  std::optional<Found> found;
  for (std::size_t i = 0; i < keyed; ++i) {
    const std::string& want = pattern[i];
    const std::string& is = place[i];
    if (want == "*" || want == is || (want.ends_with("*") && is.starts_with(want.substr(0, want.size() - 1)))) {
      continue;
    }
    if (want == "#") {
      found = Found{is, false, i, ""};
    } else if (const std::string_view prefix = std::string_view(want).substr(0, want.rfind(',') + 1);
               want == "*,#" && is.find(',') != std::string::npos) {
      found = Found{is.substr(is.rfind(',') + 1), false, i, is.substr(0, is.rfind(',') + 1)};
    } else if (want.ends_with(",#") && std::string_view(is).starts_with(prefix)) {
      found = Found{std::string(std::string_view(is).substr(prefix.size())), false, i, std::string(prefix)};
    } else {
      return std::nullopt;
    }
  }
  std::optional<Found> number = leaf ? std::optional<Found>(Found{content, true, 0, ""}) : found;
  // All ones says that there is none (no outlif, no group): a value of its own, not a number that a start gives out.
  if (number && (number->number == "65535" || number->number == "4294967295")) {
    return std::nullopt;
  }
  return number;
}

void countIn(HardwareSnapshot& counts, const std::string& place) {
  const auto [at, added] = counts.try_emplace(place, "1");
  if (!added) {
    at->second = std::to_string(std::stoul(at->second) + 1);
  }
}

}  // namespace

HardwareSnapshot renumbered(const HardwareSnapshot& snapshot, const std::vector<NumberSpace>& spaces, bool masked) {
  std::vector<std::vector<std::vector<std::string>>> patterns;
  for (const NumberSpace& space : spaces) {
    patterns.emplace_back();
    for (const std::string& pattern : space.patterns) {
      patterns.back().push_back(elementsOf(pattern));
    }
  }
  struct Hit {
    std::size_t space;
    Found found;
  };
  struct Place {
    std::vector<std::string> elements;
    std::string content;
    std::vector<Hit> hits;
  };
  std::vector<Place> places;
  for (const auto& [place, content] : snapshot) {
    Place at{elementsOf(place), content, {}};
    for (std::size_t space = 0; space < spaces.size(); ++space) {
      for (const auto& pattern : patterns[space]) {
        const bool contentTaken = std::ranges::any_of(at.hits, [](const Hit& hit) { return hit.found.inContent; });
        if (const auto found = find(at.elements, content, pattern); found && !(found->inContent && contentTaken)) {
          at.hits.push_back({space, *found});
        }
      }
    }
    places.push_back(std::move(at));
  }
  // Each number is named by what its value does not decide: by every place that holds it, with itself shown as "@"
  // there and each other number by what stands around it in its turn, over and over until no name splits any more,
  // so that an outlif is told by the group that holds it and the group by its members. Numbers that still share a
  // name stand alike so far: the first of them by value is set apart, and the others are told again by whether they
  // stand with it, until each has a name of its own. Where they stand truly alike, whichever is set apart gives the
  // same snapshot; where they do not, setting one apart tells the others apart by where they stand with it.
  using Number = std::pair<std::size_t, std::string>;
  std::map<Number, std::string> told;
  for (const Place& place : places) {
    for (const Hit& hit : place.hits) {
      told[{hit.space, hit.found.number}] = spaces[hit.space].name;
    }
  }
  const auto nameCount = [&] {
    std::set<std::string> distinct;
    for (const auto& [number, tale] : told) {
      distinct.insert(tale);
    }
    return distinct.size();
  };
  const auto refine = [&] {
    for (std::size_t count = nameCount();;) {
      std::map<Number, std::vector<std::string>> seenAt;
      for (const Place& place : places) {
        for (const Hit& self : place.hits) {
          std::vector<std::string> elements = place.elements;
          std::string content = place.content;
          for (const Hit& hit : place.hits) {
            (hit.found.inContent ? content : elements[hit.found.element]) =
                hit.found.prefix + (&hit == &self ? std::string("@") : told.at({hit.space, hit.found.number}));
          }
          seenAt[{self.space, self.found.number}].push_back(
              fmt::format("{} = {}", fmt::join(elements, " > "), content));
        }
      }
      for (auto& [number, where] : seenAt) {
        std::ranges::sort(where);
        told[number] =
            fmt::format("{}:{:x}", spaces[number.first].name,
                        std::hash<std::string>{}(fmt::format("{}\n{}", told.at(number), fmt::join(where, "\n"))));
      }
      if (const std::size_t now = nameCount(); now == count) {
        return;
      } else {
        count = now;
      }
    }
  };
  refine();
  for (;;) {
    // The first name, in the order of names, that several numbers share, and the first of them by value.
    std::map<std::pair<std::size_t, std::string>, std::vector<Number>> sharing;
    for (const auto& [number, tale] : told) {
      sharing[{number.first, tale}].push_back(number);
    }
    const auto shared = std::ranges::find_if(sharing, [](const auto& name) { return name.second.size() > 1; });
    if (shared == sharing.end()) {
      break;
    }
    const auto first = std::ranges::min_element(shared->second, [](const Number& a, const Number& b) {
      return std::pair(a.second.size(), a.second) < std::pair(b.second.size(), b.second);
    });
    told[*first] += " apart";
    refine();
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> bySpace(spaces.size());
  for (const auto& [number, tale] : told) {
    bySpace[number.first].emplace_back(tale, number.second);
  }
  std::vector<std::map<std::string, std::size_t>> names(spaces.size());
  for (std::size_t space = 0; space < spaces.size(); ++space) {
    std::ranges::stable_sort(bySpace[space], {}, &std::pair<std::string, std::string>::first);
    for (const auto& [tale, number] : bySpace[space]) {
      names[space].emplace(number, names[space].size());
    }
  }
  HardwareSnapshot result;
  for (Place& place : places) {
    for (const Hit& hit : place.hits) {
      const std::string name =
          masked ? spaces[hit.space].name + "#"
                 : fmt::format("{}#{}", spaces[hit.space].name, names[hit.space].at(hit.found.number));
      if (hit.found.inContent) {
        place.content = name;
      } else {
        place.elements[hit.found.element] = hit.found.prefix + name;
      }
    }
    const std::string at = fmt::format("{}", fmt::join(place.elements, " > "));
    if (masked) {
      countIn(result, fmt::format("{} = {}", at, place.content));
    } else {
      result[at] = place.content;
    }
  }
  return result;
}
