#pragma once

#include <array>
#include <map>

#include "DuveMivo/chip/MivoActionCmdTypes.h"
#include "platform/duve/Ids.h"
#include "platform/entities/SwTable.h"
#include "platform/framework/Slot.h"

namespace SchanAccel {
class CmdRingConfig;
}

namespace Sflow {
struct HwConfig;
}

namespace Hardware {
struct SwTable;
}

namespace Hardware::SflowAccel {
struct HwConfig;
}

namespace Hardware::Duve {
struct FapPortData;
struct FapRevMajorList;
struct SflowAccelPPMapping;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingHelper;
class DuveMivoCommonData;
struct QosFieldMap;
class SflowAccelTrapTable;
struct SflowAccelResourceMgrConfig;
struct SflowSnifProfileKey;
class SflowSnifActionHwTable;
class SflowSnifSysHeaderInfoHwTable;
class TunnelEncapQosMapHwTable;

/// Owns the sFlow resources that are global rather than per interface: the sniff action commands of software sFlow
/// (profiles 1 and 19, with the served producer's sample rate) and of accelerated sFlow (profiles 2 to 18, toward each
/// FAP's Eventor port), the DSCP of accelerated datagrams, the trap row that sends accelerated samples to their
/// collectors, and the PinfoLlr trap profile of the accelerator's trap interfaces. It writes on changes, and everything
/// again after a change of the port map or a chip error; it leaves the chips as they are when it goes.
class SflowResourceMgrSm : public Qel::Reactor {
 public:
  /// Where software samples go: a snoop system port.
  static constexpr U32 softwareSflowSystemPort = 48;

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<SwTable> mivoPinfoLlr;
    Pelto::Ptr<SwTable> mivoPinfoLlrTrap;
    Pelto::Ptr<SwTable> mivoPinfoLlrActionFwd;
    Pelto::Ptr<SwTable> mivoPinfoLlrActionSnp;
    Pelto::Ptr<const Sflow::HwConfig> sflowHwConfig;
    Pelto::Ptr<const Sflow::HwConfig> sftHwConfig;
    Pelto::Ptr<SflowAccelPPMapping> sflowPPMapping;
    Pelto::Ptr<const SflowAccel::HwConfig> sflowAccelHwConfig;
    Pelto::Ptr<const SflowAccelResourceMgrConfig> sflowAccelResMgrConfig;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;

    QEL_FIELDS(smcd, fapRevMajorList, fapPortData, mivoPinfoLlr, mivoPinfoLlrTrap, mivoPinfoLlrActionFwd,
               mivoPinfoLlrActionSnp, sflowHwConfig, sftHwConfig, sflowPPMapping, sflowAccelHwConfig,
               sflowAccelResMgrConfig, cmdRingHelper);
  };

  explicit SflowResourceMgrSm(Inputs inputs);
  ~SflowResourceMgrSm() override;

  void handlePortMapVersion();
  void handleFapChange(FapId fapId, bool added);
  /// Writes every stored sniff action command again.
  void doProgramActionCmds();
  /// Blanks again on each FAP every accelerated profile that holds no command there, as a start leaves it: the ports
  /// that the accelerator gives its code lead to it all the same.
  void blankUnheldAccelProfiles();
  /// Writes the FAP's sFlow trap row again, with the FAP's trap profile.
  void downloadTrapIdTable(FapId fapId);
  /// Accelerated sFlow is stopped, but an earlier run that did not see its stop carried out may have left its sniff
  /// profiles and trap rows: the trap rows go; the start has blanked the profiles.
  void clearEarlierAccelRuns();

  bool eventorSpidToFapIdHas(SystemPhyPortId port) const { return eventorSpidToFapId.has(port); }

  QEL_SLOT(SflowActionCmds, sflowActions);
  QEL_SLOT(SflowSnifActionHwTable, sflowSnifActionTable);
  QEL_SLOT(SflowSnifSysHeaderInfoHwTable, sflowSnifSysHeaderInfoTable);
  QEL_SLOT(QosFieldMap, qosFieldMap);
  QEL_SLOT(TunnelEncapQosMapHwTable, tunnelEncapQosMapHwTable);
  QEL_SLOT(SflowAccelTrapTable, trapTable);
  /// The Eventor port of each FAP that the Duve status reports one for, and the reverse.
  QEL_MAP(FapId, SystemPhyPortId, eventorFapIdToSpid);
  QEL_MAP(SystemPhyPortId, FapId, eventorSpidToFapId);

 private:
  void handleInitialized();
  /// The four PinfoLlr shares, statistics codes first.
  std::array<SwTable*, 4> pinfoLlrTables() const;
  void removeEntriesOfAbsentFaps();
  void sflowHwInit();
  const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeRing() const;

  // Sample rates and the sniff action commands.
  void doCreateSflowSampling(const DestinationId& destId);
  void createSflowActionCmds(const DestinationId& destId, U16 statCode, U16 statCmd);
  void handleEnabled();
  void selectedSampledFlowHwConfigIs(const Pelto::Ptr<const Sflow::HwConfig>& config);
  void handleSflowRate();
  void doSetSflowSampleRate(U32 probability, U16 statCode);
  void handleSflowAccelRate();
  void doSetSflowAccelPPSampleRate(U32 samplingRate);
  void handleInitSflowAccelRate(const SchanAccel::Fapmask& fapMask);
  void handleSnifProfileConfig(const SflowSnifProfileKey& profileKey);
  void programActionCmdSflowInfo(const SflowActionCmdKey& actionKey);
  /// Takes the command out and puts it back, so that it is programmed again whatever it held.
  void restoreActionCmd(const SflowActionCmdKey& key, const ActionCmdSflowInfo& cmd);
  /// Takes the stored command of an accelerated profile out, and blanks what the profile holds in the chips.
  void clearAccelProfile(const SflowActionCmdKey& key, const ActionCmdSflowInfo& cmd);
  /// Writes the profile of the command's code on its FAPs as a chip that no agent wrote holds it.
  void blankAccelProfile(const ActionCmdSflowInfo& cmd);
  /// The same for the accelerated profile `profile`, whose code is its own number, on the FAPs of the mask.
  void blankAccelProfile(const SchanAccel::Fapmask& fapMask, U8 profile);
  void handleDscpValue();

  // Trap rows, the PinfoLlr trap profile and the Eventor ports.
  void downloadTrapIdTable();
  void handleMcastDestination(FapId fapId);
  void handleTrapIntf(Vorin::IntfId intfId);
  void handleTrapIntf();
  void programPinfoLlrTrapProfile(Vorin::IntfId intfId, U16 trapCode, U8 strength);
  /// Takes away the sFlow trap rows that stand where no Eventor port is, or, with `atEventorPorts`, every one, and the
  /// plain trap rows where their port is not.
  void removeStrayTrapRows(bool atEventorPorts = false);
  SystemPhyPortId updateEventorPort(FapId fapId);
  void handleEventorPort(FapId fapId);
  void handleEventorStatus(FapId fapId);

  const Inputs in_;
  Pelto::Ptr<const Sflow::HwConfig> selectedSampledFlowHwConfig_;
  Pelto::Ptr<Qel::Reactor> selectedWatcher_;
  /// Each stored command as it was last written whole, with the probability last written since.
  std::map<SflowActionCmdKey, ActionCmdSflowInfo> writtenWhole_;
  /// The port of each plain trap row: the one it was written for, or, for a row that an earlier agent left, the one
  /// that held its place when this agent first saw the row.
  std::map<EntryKey, Vorin::IntfId> plainRowPort_;
};

}  // namespace Hardware::Duve::Mivo
