#pragma once

#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTunnel.h"
#include "platform/reactive/Oyx.h"

namespace Hardware::Duve {
struct FapRevMajorList;
}

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
struct IntfToIntfSet;

/// Asks, for each interface that `tcamPhyIntfToIntf` has sampled by filters, the in-LIF feature of filtered sampling
/// on each TCAM of a managed port that carries it, while one still does and the TCAM's profile has the feature. Two
/// ports on one TCAM share a request. A port that is placed publishes its TCAM before the common data knows its FAP, so
/// the port's place in the common data is watched too. Once ready it deletes what an earlier run left unjustified, and
/// when it goes, all requests of its feature. It touches no request of another feature. It scans in tasks unless told
/// otherwise.
class SflowFilteredSamplingLifDataRequestSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<DuveTunnel::InLifFeatureRequestDir> inLifFeatureRequestDir;
    Pelto::Ptr<const IntfToIntfSet> tcamPhyIntfToIntf;
    Pelto::Ptr<const FapRevMajorList> fapRevMajorList;
    Pelto::Ptr<const DuveMivoCommonData> smcd;

    QEL_FIELDS(duveStatus, inLifFeatureRequestDir, tcamPhyIntfToIntf, fapRevMajorList, smcd);
  };

  SflowFilteredSamplingLifDataRequestSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);
  ~SflowFilteredSamplingLifDataRequestSm() override;

 private:
  using Sm = SflowFilteredSamplingLifDataRequestSm;
  using IntfId = Vorin::IntfId;

  /// An interface that a message was raised for, in its slice.
  struct SliceIntf {
    Pelto::String slice;
    IntfId intf;

    QEL_FIELDS(slice, intf);
    auto operator<=>(const SliceIntf&) const = default;
  };

  void eventToTcamIntfStream(IntfId tcamIntf, IntfId intf);
  void eventToIntfTcamStream(IntfId tcamIntf, const std::optional<SystemTcamId>& tcamId);
  void eventToTcamKeyVersionChangeStream();
  void eventToIntfFapStream(IntfId tcamIntf, const std::optional<PortMap>& fapPort);
  void eventToLifDataRequestStream(IntfId intf, IntfId tcamIntf, SystemTcamId tcamId);
  void eventToOyx_pipeline0(const std::optional<bool>& ready);
  void eventToOyx_pipeline1(const std::optional<bool>& deleting);

  bool managed(IntfId tcamIntf) const;
  /// Deletes a request on a TCAM of an unmanaged FAP that an earlier run made, once nothing carries it there.
  void withdrawKept(IntfId intf, SystemTcamId tcamId);
  /// Judges each interface that a port of a managed FAP carries on the port's TCAM; on another FAP, withdraws what the
  /// port's TCAM no longer justifies.
  void judgeOnCurrentTcam(IntfId tcamIntf);
  /// The TCAM of a port; null if it has none.
  SystemTcamId tcamOf(IntfId tcamIntf) const;

  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<DuveTunnel::InLifFeatureRequestDir> inLifFeatureRequestDir_;
  const Pelto::Ptr<const IntfToIntfSet> tcamPhyIntfToIntf_;
  const Pelto::Ptr<const FapRevMajorList> fapRevMajorList_;
  const Pelto::Ptr<const DuveMivoCommonData> smcd_;

  Oyx::Cache<IntfId, SystemTcamId> cacheAttr0_{traceHandle()};
  Oyx::Cache<SliceIntf, bool> cacheAttr1_{traceHandle()};
  Oyx::Cache<SliceIntf, bool> cacheAttr2_{traceHandle()};
  Oyx::GroupBy<DuveTunnel::InLifFeatureRequest, IntfId> groupByAttr3_{traceHandle()};

  Oyx::Stream<IntfId, IntfId> tcamIntfStream_{*this, "tcamIntfStream", 0, &Sm::eventToTcamIntfStream};
  Oyx::Stream<IntfId, std::optional<SystemTcamId>> intfTcamStream_{*this, "intfTcamStream", 1,
                                                                   &Sm::eventToIntfTcamStream};
  Oyx::Stream<> tcamKeyVersionChangeStream_{*this, "tcamKeyVersionChangeStream", 2,
                                            &Sm::eventToTcamKeyVersionChangeStream};
  Oyx::Stream<std::optional<bool>> oyx_pipeline0_{*this, "oyx_pipeline0", 3, &Sm::eventToOyx_pipeline0};
  Oyx::Stream<std::optional<bool>> oyx_pipeline1_{*this, "oyx_pipeline1", 4, &Sm::eventToOyx_pipeline1};
  Oyx::Stream<IntfId, std::optional<PortMap>> intfFapStream_{*this, "intfFapStream", 5, &Sm::eventToIntfFapStream};

  Oyx::Output requestOutput_{*this, "inLifFeatureRequestDirRequestOutput"};
};

}  // namespace Hardware::Duve::Mivo
