#pragma once

#include <initializer_list>

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/MivoActionCmdTypes.h"

// The writers of the sniff profiles. Each pairs one action command with its feature's sniff tables and enqueues one
// batch for each call. The tables look the command up in the feature's entity, so it must be stored there first. The
// ring and the tables must be set.

namespace SchanAccel {
class CmdRingConfig;
}

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

class ClbSnifActionHwTable;
class ClbSnifSysHeaderInfoHwTable;
class MirrorOnDropSnifSysHeaderInfoHwTable;
class MirrorSnifActionHwTable;
class MirrorSnifSysHeaderInfoHwTable;
class SflowSnifActionHwTable;
class SflowSnifSysHeaderInfoHwTable;

struct ActionCmdMirrorConfig {
  /// The profile's probability, the TX mirror actions, and the profile's two entries.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const SchanAccel::Fapmask& fapMask) const;

  Pelto::Ptr<const Status> duveStatus;
  ActionCmdMirrorInfo actionCmdMirrorInfo;
  Pelto::Ptr<const MirrorSnifActionHwTable> snifActionTable;
  Pelto::Ptr<const MirrorSnifSysHeaderInfoHwTable> snifSysHeaderInfoTable;
  MirrorProfileSet txGreSessions;
  /// Clear where a pass over every profile writes the TX mirror actions register, which is the same for all of them,
  /// once after them.
  bool withTxMirrorActions = true;

  explicit operator bool() const { return *this != ActionCmdMirrorConfig(); }
  bool operator==(const ActionCmdMirrorConfig&) const = default;
};

/// It writes on the command's own FAPs. For a profile above 31 it throws `Qel::RangeException` and enqueues nothing.
struct ActionCmdSflowConfig {
  /// The code that selects the profile, the profile's two entries, and its probability.
  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  /// For a change of the sample rate.
  void writeOnlyProbability(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;
  /// The profile as a chip holds it that no agent wrote: its code selects no profile, its two entries are zero, and it
  /// copies nothing. The command itself is not looked up, and need not be stored.
  void writeBlank(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const;

  Pelto::Ptr<const Status> duveStatus;
  ActionCmdSflowInfo actionCmdSflowInfo;
  Pelto::Ptr<const SflowSnifActionHwTable> snifActionTable;
  Pelto::Ptr<const SflowSnifSysHeaderInfoHwTable> snifSysHeaderInfoTable;

  explicit operator bool() const { return *this != ActionCmdSflowConfig(); }
  bool operator==(const ActionCmdSflowConfig&) const = default;
};

struct ActionCmdMirrorOnDropConfig {
  /// The system header alone: the congestion manager decides what is copied, and where to.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const SchanAccel::Fapmask& fapMask) const;

  Pelto::Ptr<const Status> duveStatus;
  ActionCmdMirrorOnDropInfo actionCmdMirrorOnDropInfo;
  Pelto::Ptr<const MirrorOnDropSnifSysHeaderInfoHwTable> snifSysHeaderInfoTable;

  explicit operator bool() const { return *this != ActionCmdMirrorOnDropConfig(); }
  bool operator==(const ActionCmdMirrorOnDropConfig&) const = default;
};

struct ActionCmdClbConfig {
  /// The profile's two entries on `fapMask`; the code that selects it, and its probability, on the command's own FAPs.
  void writeHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const SchanAccel::Fapmask& fapMask) const;

  Pelto::Ptr<const Status> duveStatus;
  ActionCmdClbInfo actionCmdClbInfo;
  Pelto::Ptr<const ClbSnifActionHwTable> snifActionTable;
  Pelto::Ptr<const ClbSnifSysHeaderInfoHwTable> snifSysHeaderInfoTable;

  explicit operator bool() const { return *this != ActionCmdClbConfig(); }
  bool operator==(const ActionCmdClbConfig&) const = default;
};

/// Code 0 of the snoop and statistical-sample code maps, which every port gives that nothing snoops or samples, and
/// profile 0 of each sniff type, where code 0 of each map leads (the mirror code map is the mirror set-up's), as a chip
/// holds them that no agent wrote: they copy nothing. A start finds them so, and a chip fault there must not leave
/// every such port copied. One batch on the FAPs of the mask.
void writeUnsniffedCodes(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, const Pelto::Ptr<const Status>& duveStatus,
                         const SchanAccel::Fapmask& fapMask);
/// The snoop code map's entries of the trap codes that an owner gives ports, as a chip holds them that no agent wrote:
/// they select snoop profile 0, which copies nothing, whatever snoop strength the port has. One batch on the FAPs of
/// the mask.
void writeUnsnoopedTrapCodes(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring,
                             const Pelto::Ptr<const Status>& duveStatus, const SchanAccel::Fapmask& fapMask,
                             std::initializer_list<U16> trapCodes);

}  // namespace Hardware::Duve::Mivo
