#pragma once

#include "platform/entities/Coprocessor.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Reactor.h"

namespace VazaVivo {

struct TcamDbStatusDirBySlice;

/// Tells an agent which coprocessors it can use: those that are ready for TCAM commands, each with those of its FAPs
/// that the Duve status knows. A slice that is still programming its TCAM block holds no coprocessor back; the users of
/// each database wait for that themselves.
class CoprocessorTcamDbStatusSm : public Qel::Reactor {
 public:
  CoprocessorTcamDbStatusSm(Pelto::Ptr<const SchanAccel::CoprocessorStatusAttrLog> copStatusAttr,
                            Pelto::Ptr<const Hardware::Duve::TcamSchan::TcamCopReadyStatus> tcamCopStatus,
                            Pelto::Ptr<SchanAccel::CoprocessorStatus> outCopStatus,
                            Pelto::Ptr<const Hardware::Duve::Status> hwDuveStatus,
                            const Pelto::Ptr<const TcamDbStatusDirBySlice>& tcamDbStatusDirBySlice);

 private:
  void update();

  Pelto::Ptr<const SchanAccel::CoprocessorStatusAttrLog> copStatusAttr_;
  Pelto::Ptr<const Hardware::Duve::TcamSchan::TcamCopReadyStatus> tcamCopStatus_;
  Pelto::Ptr<SchanAccel::CoprocessorStatus> outCopStatus_;
  Pelto::Ptr<const Hardware::Duve::Status> hwDuveStatus_;
};

}  // namespace VazaVivo
