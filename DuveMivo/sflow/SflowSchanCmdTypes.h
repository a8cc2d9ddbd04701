#pragma once

#include <array>

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/MivoEsemConfig.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"

// The chip writes of accelerated sFlow's data path, and the configurations that turn one piece of its state into one
// batch of them for all FAPs.

namespace Hardware::Duve::Mivo {

/// The two profiles that an ESEM look-up that misses gives the egress pipeline.
struct PemResultProfileInfo {
  U8 defaultResultProfile1 = 0;
  U8 defaultResultProfile2 = 0;

  QEL_FIELDS(defaultResultProfile1, defaultResultProfile2);
  auto operator<=>(const PemResultProfileInfo&) const = default;
  explicit operator bool() const { return *this != PemResultProfileInfo(); }
};

/// The counter that an egress OAM LIF entry gives its packets.
struct EgressOamCounter {
  Qel::UBits<2> counterIntf;
  Qel::UBits<20> counterBase;

  QEL_FIELDS(counterIntf, counterBase);
  auto operator<=>(const EgressOamCounter&) const = default;
  explicit operator bool() const { return *this != EgressOamCounter(); }
};

/// Writes the ESEM default-result profiles of the Jericho2 family, on every core.
Pelto::Ptr<DuveMivoSchanCmd> cfgPemEsemDefaultResultProfileWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                                           const Pelto::Ptr<const Status>& duveStatus,
                                                                           const PemResultProfileInfo& pemResultInfo);

/// Writes or deletes the egress OAM LIF entry of a key. The entry is keyed by the low 16 bits of the key base, with
/// prefix 0 whatever the command carries; a delete writes the counter {0, 0}. A FAP without exact-match database gets
/// no message.
Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbWriteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                       const Pelto::Ptr<const Status>& duveStatus,
                                                       VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                       U32 oamKeyBase, const EgressOamCounter& egrOamCounter);
/// A look-up, whose answer nothing decodes.
Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbReadCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                      const Pelto::Ptr<const Status>& duveStatus,
                                                      VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                      U32 oamKeyBase);
Pelto::Ptr<ZoreRavurIdorav> egrOamLifDbDeleteCmdFactory(const SchanAccel::Fapmask& fapmask,
                                                        const Pelto::Ptr<const Status>& duveStatus,
                                                        VoveDed::PhysicalTableId tableId, U8 oamKeyPrefix,
                                                        U32 oamKeyBase);

/// The destinations of the keys whose source-table and egress OAM entries lie at a system port: a flow's, and a port's
/// or, with bit 15 set, a LAG member's.
std::array<U32, 2> destinationsAtSysPort(U16 sysPort);

/// Writes or deletes the ESEM entries of one key: the source table's for an ingress key, the destination table's for an
/// egress one, both, source first, for a key of both.
struct SflowEsemConfig : MivoEsemConfig {
  SflowEsemConfig() = default;
  SflowEsemConfig(Pelto::Ptr<const Status> duveStatus, MivoEmDbsCmdCode emCommand, const SflowEsemKey& key,
                  const SflowEsemValue& value)
      : MivoEsemConfig(std::move(duveStatus), emCommand), esemKey(key), esemValue(value) {}

  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const override;

  SflowEsemKey esemKey;
  SflowEsemValue esemValue;

  bool operator==(const SflowEsemConfig&) const = default;
};

struct EgressOamCounterInfo {
  /// Only the low 16 bits count: the system port.
  U32 sysPhyPort = 0;
  U8 keyPrefix = 0;
  U32 counterBase = 0;

  QEL_FIELDS(sysPhyPort, keyPrefix, counterBase);
  auto operator<=>(const EgressOamCounterInfo&) const = default;
};

/// Writes or deletes the egress OAM LIF entry that gives a system port its counter.
struct EgressOamCounterConfig {
  static constexpr U8 oamKeyPrefix = 2;
  static constexpr U32 oamKeyBaseTag = 0xC0000;

  Pelto::Ptr<const Status> duveStatus;
  EgressOamCounterInfo configInfo;

  /// One command for each egress OAM table that the FAPs present use, addressed to all FAPs; each FAP takes the one of
  /// its revision as the commands are sent, and a revision without a table takes none. Nothing when no FAP has a
  /// table. Throws `Qel::RangeException` for an insert of a counter above 20 bits.
  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig, MivoEmDbsCmdCode cmdType) const;
  /// The egress OAM table of a revision; none for a revision that has none.
  static std::optional<VoveDed::PhysicalTableId> sflowAccelEoamTableId(const FapRevision& fapRev);

  bool operator==(const EgressOamCounterConfig&) const = default;
};

/// The profiles with which sampled packets leave: the sFlow resource manager writes them as it readies sFlow.
struct SflowHwInitConfig {
  static constexpr PemResultProfileInfo sflowProfiles{.defaultResultProfile1 = 3, .defaultResultProfile2 = 3};

  Pelto::Ptr<const Status> duveStatus;

  void writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const;

  bool operator==(const SflowHwInitConfig&) const = default;
  explicit operator bool() const { return duveStatus != nullptr; }
};

}  // namespace Hardware::Duve::Mivo
