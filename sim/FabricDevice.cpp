/*
 * Simulates the device file in memory, with the knobs entity both steering failures and keeping
 * the record. One file can be open at a time, so a second open fails until close.
 */
#include "sim/FabricDevice.h"

#include <fcntl.h>

#include <charconv>
#include <cstring>

#include "platform/framework/Reflection.h"

namespace Sim {

QEL_DEFINE(FabricKnobs);

int FabricDevice::open(const Pelto::String& name, int flags) {
  if (name != path || opened_ || knobs_->failOpen()) {
    return -1;
  }
  opened_ = true;
  // The mask drops flags such as O_CLOEXEC, which would otherwise spoil the comparison.
  readWrite_ = (flags & O_ACCMODE) == O_RDWR;
  return descriptor;
}

int FabricDevice::ioctl(int file, unsigned long request, std::span<char> argument) {
  if (file != descriptor || !opened_) {
    return -1;
  }
  const Pelto::String text(argument.data(), strnlen(argument.data(), argument.size()));
  const bool wellFormed = readWrite_ && request == settingRequest && argument.size() == settingLength;
  S32 value = 0;
  const std::size_t space = text.rfind(' ');
  // The number must run to the end of the text: "NAME 12" gives 12, "NAME 12x" is refused.
  const bool parsed =
      space != Pelto::String::npos &&
      std::from_chars(text.data() + space + 1, text.data() + text.size(), value).ptr == text.data() + text.size();
  const S32 result = wellFormed && parsed && !knobs_->failIoctl() ? 0 : -1;
  // Refused calls are recorded too, with their -1, but leave the setting alone.
  auto writes = knobs_->write();
  writes.push_back({text, static_cast<U32>(request), result});
  knobs_->writeIs(std::move(writes));
  if (result == 0) {
    knobs_->settingIs(value);
  }
  return result;
}

int FabricDevice::close(int file) {
  if (file != descriptor || !opened_) {
    return -1;
  }
  opened_ = false;
  return 0;
}

}  // namespace Sim
