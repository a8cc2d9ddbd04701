#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"

#include "DuveMivo/chip/ReadConfig.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {

QEL_TRACE_FACILITY("DuveMivoCmdRingSm");

DuveMivoCmdRingHelper::DuveMivoCmdRingHelper() = default;
DuveMivoCmdRingHelper::~DuveMivoCmdRingHelper() = default;

U16 DuveMivoCmdRingHelper::takeReqNum() {
  QEL_ASSERT(readConfig_.size() <= std::numeric_limits<U16>::max(), "every request number is in use");
  U16 number = reqNum();
  while (readConfig_.has(number)) {
    ++number;
  }
  reqNumIs(static_cast<U16>(number + 1));
  return number;
}

void DuveMivoCmdRingHelper::readConfigIs(U16 number, const Pelto::Ptr<ReadConfig>& config) {
  if (!config) {
    readConfig_.del(number);
    return;
  }
  readConfig_.is(number, config);
  newlyRegistered_.push_back(number);
  task_.scheduleTask();
}

Pelto::Ptr<ReadConfig> DuveMivoCmdRingHelper::readConfigDel(U16 number) {
  auto removed = readConfig_(number);
  readConfig_.del(number);
  return removed;
}

void DuveMivoCmdRingHelper::finishIfComplete(U16 number) {
  if (const auto config = readConfig_(number); config && config->readsComplete()) {
    config->processCompletedReadConfig();
    TRACE(9, "ReqNum {} is finished, deleting readConfig", number);
    readConfig_.del(number);
  }
}

void DuveMivoCmdRingHelper::finishThoseWithoutReads() {
  for (const U16 number : std::exchange(newlyRegistered_, {})) {
    finishIfComplete(number);
  }
}

}  // namespace Hardware::Duve::Mivo
