#pragma once

#include "platform/framework/Format.h"
#include "platform/framework/Task.h"

namespace Zephlog {
class TraceHandle;
}

namespace Oyx {

enum class RunMode : U8 {
  /// As the machine itself prefers.
  byDefault = 0,
  /// Without tasks: scans, backlogs and reconciliation run inside the call that starts them.
  synchronous = 1,
  asynchronous = 2,
};

/// How its creator wants a stream machine to run. The machine keeps a copy.
struct SmControl {
  /// Null for the process's root scheduler.
  Pelto::Ptr<Ruk::TaskScheduler> scheduler;
  Zephlog::TraceHandle* zephlogHandle = nullptr;
  /// The text trace facility; empty for the machine's own.
  Pelto::String name;
  Ruk::TaskPriority priority = Ruk::normalPriority;
  RunMode runMode = RunMode::byDefault;

  QEL_FIELDS(scheduler, zephlogHandle, name, priority, runMode);
  void zephlogHandleIs(Zephlog::TraceHandle* handle) { zephlogHandle = handle; }
};

}  // namespace Oyx
