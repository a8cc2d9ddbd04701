#pragma once

#include <map>

#include "DuveMivo/chip/SflowTypes.h"
#include "platform/duve/Ids.h"
#include "platform/framework/Reactor.h"

namespace Sflow {
struct HwConfig;
}

namespace Hardware::Duve {
struct FapPortData;
struct FapRevMajorList;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class DuveMivoCmdRingHelper;
struct PinfoLlrConfig;

/// What the software sFlow machines share: for each interface that their configuration names, whether it is sampled
/// and on a chip that they manage. A LAG is sampled as a whole, by its own entry; a member's own entry plays no part
/// while it is in the LAG. Each port's code goes into the PinfoLlr configuration and into `currentSflowPortCode`, whose
/// entries stay, with code 0, after sampling stops. The derived machine says what configuring a port means.
class SflowBaseSm : public Qel::Reactor {
 public:
  static constexpr U8 sflowProfileId = 15;
  static constexpr U16 sflowStatCode = 1;
  static constexpr U16 egressSflowStatCode = 19;
  static constexpr U16 sflowStatCodeNone = 0;

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const Sflow::HwConfig> sflowSmHwConfig;
    Pelto::Ptr<const FapPortData> fapPortData;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper;
    Pelto::Ptr<PinfoLlrConfig> pinfoLlrConfig;

    QEL_FIELDS(smcd, sflowSmHwConfig, fapPortData, fapRevMajorList, cmdRingHelper, pinfoLlrConfig);
  };

  ~SflowBaseSm() override;

  /// The code last written for each port.
  QEL_MAP(Vorin::IntfId, U8, currentSflowPortCode);

  /// The ports with their codes, for the "sflow" command.
  virtual IntfPortCodeList activeIntfPortCodeList() const = 0;

 protected:
  explicit SflowBaseSm(Inputs inputs);

  /// Whether the configuration has the interface sampled as the derived machine samples.
  virtual bool checkForIntfPresent(Vorin::IntfId intf) const;
  virtual void doConfigureIntf(Vorin::IntfId intf, bool enable) = 0;
  virtual void handleRunIntf(Vorin::IntfId) {}
  virtual void handleRunEgressIntf(Vorin::IntfId) {}
  virtual void handleEnabled() {}
  virtual void handleActiveFapId(FapId) {}

  void handleIntf(Vorin::IntfId intf);
  void handlePortChannel(Vorin::IntfId lag);
  void handlePortToLag(Vorin::IntfId intf);
  bool intfOnManagedFap(Vorin::IntfId intf) const;
  void updatePinfoLlrActionStatisticsCode(Vorin::IntfId intf, U8 code);

  const Sflow::HwConfig& sflowSmHwConfig() const { return *in_.sflowSmHwConfig; }
  const DuveMivoCommonData& smcd() const { return *in_.smcd; }

 private:
  const Inputs in_;
};

/// Samples in software the ingress traffic of each port that "sflowSmHwConfig" names with run value 2, LAG members
/// included, on the chips that it manages: such a port gets code 1, and code 0 once it stops. Sub-interfaces are left
/// to the in-LIF requests and to filtered sampling.
class SflowSm final : public SflowBaseSm {
 public:
  explicit SflowSm(const Inputs& inputs);

  IntfPortCodeList activeIntfPortCodeList() const override;

  /// Every interface of the configuration.
  void handleRunIntf();

 private:
  void doConfigureIntf(Vorin::IntfId intf, bool enable) override;
  void handleRunIntf(Vorin::IntfId intf) override;
  void handleFapPort(Vorin::IntfId intf, const PortMap* old);
};

}  // namespace Hardware::Duve::Mivo
