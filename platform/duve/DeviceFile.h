#pragma once

#include <span>

#include "platform/framework/Types.h"

namespace Hardware::Duve {

/// The chip driver's device files: open, ioctl and close. A process has one, which reaches the real files unless the
/// host or a test has put another in its place.
class DeviceFile {
 public:
  virtual ~DeviceFile() = default;

  /// A descriptor, or -1.
  virtual int open(const Pelto::String& path, int flags);
  /// The driver's answer; -1 for a failure. `argument` is what the request passes by pointer.
  virtual int ioctl(int descriptor, unsigned long request, std::span<char> argument);
  virtual int close(int descriptor);

  /// The process's device files.
  static DeviceFile& ofProcess();
  /// From now on the process's device files are `files`.
  static void ofProcessIs(Pelto::Ptr<DeviceFile> files);
};

}  // namespace Hardware::Duve
