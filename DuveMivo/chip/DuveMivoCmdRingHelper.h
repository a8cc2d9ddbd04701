#pragma once

#include "platform/duve/CmdRing.h"
#include "platform/framework/Task.h"

namespace Hardware::Duve::Mivo {

class ReadConfig;

/// The features' way to the command rings, and the registry of the read-backs that are outstanding.
///
/// A creator takes a request number, makes its read-back, sets the counts, registers it here and issues the reads, all
/// in one call. It keeps no reference: the read-back is finished and dropped when its last read is in.
class DuveMivoCmdRingHelper : public Pelto::Node {
 public:
  DuveMivoCmdRingHelper();
  ~DuveMivoCmdRingHelper() override;

  /// Null until the ring state machine has made its rings.
  QEL_ATTR(Pelto::Ptr<SchanAccel::CmdRingConfig>, writeCmdRingConfig);
  QEL_ATTR(Pelto::Ptr<SchanAccel::CmdRingStatus>, writeCmdRingStatus);
  QEL_ATTR(Pelto::Ptr<SchanAccel::CmdRingConfig>, readCmdRingConfig);
  QEL_ATTR(Pelto::Ptr<SchanAccel::CmdRingStatus>, readCmdRingStatus);

  /// The next request number.
  QEL_ATTR(U16, reqNum);
  /// Hands out the next number that no outstanding read-back has. After 65,535 comes 0.
  U16 takeReqNum();

  const Qel::Map<U16, Pelto::Ptr<ReadConfig>>& readConfig() const { return readConfig_; }
  Pelto::Ptr<ReadConfig> readConfig(U16 number) const { return readConfig_(number); }
  /// Replaces any entry of that number; null only removes it.
  void readConfigIs(U16 number, const Pelto::Ptr<ReadConfig>& config);
  Pelto::Ptr<ReadConfig> readConfigDel(U16 number);
  void readConfigDelAll() { readConfig_.delAll(); }

  /// Finishes and drops the read-back of that number, if there is one and it has all its reads.
  void finishIfComplete(U16 number);

 private:
  void finishThoseWithoutReads();

  Qel::Map<U16, Pelto::Ptr<ReadConfig>> readConfig_;
  /// No completion will ever come for a read-back that issued no read, so each new one is looked at once from a task.
  std::vector<U16> newlyRegistered_;
  Ruk::Task task_{"DuveMivoCmdRingHelper", [this] { finishThoseWithoutReads(); }};
};

}  // namespace Hardware::Duve::Mivo
