#pragma once

#include "platform/duve/DeviceFile.h"
#include "platform/framework/Entity.h"

namespace Sim {

/// One ioctl of the fabric device, as the driver saw it.
struct FabricWrite {
  Pelto::String text;
  U32 request = 0;
  S32 result = 0;

  QEL_FIELDS(text, request, result);
  bool operator==(const FabricWrite&) const = default;
};

/// `sim/fabric`: the knobs and the record of the fabric device, across restarts of the agent.
struct FabricKnobs : Qel::Entity {
  QEL_ENTITY(FabricKnobs);
  /// The device cannot be opened.
  QEL_ATTR(bool, failOpen);
  /// Each ioctl answers -1.
  QEL_ATTR(bool, failIoctl);
  /// Every ioctl, oldest first; a scenario may empty it.
  QEL_ATTR(std::vector<FabricWrite>, write);
  /// The number of the last write that succeeded.
  QEL_ATTR(S32, setting);
};

/// The chip driver's "/dev/fabric" as the agent's process sees it, and nothing else: every other file fails to open.
/// It takes a setting as "NAME NUMBER" text, in a 64-byte buffer of request 0x40, on a file opened for reading and
/// writing; any other call answers -1.
class FabricDevice : public Hardware::Duve::DeviceFile {
 public:
  static constexpr const char* path = "/dev/fabric";
  static constexpr U32 settingRequest = 0x40;
  static constexpr std::size_t settingLength = 64;

  explicit FabricDevice(Pelto::Ptr<FabricKnobs> knobs) : knobs_(std::move(knobs)) {}

  int open(const Pelto::String& path, int flags) override;
  int ioctl(int descriptor, unsigned long request, std::span<char> argument) override;
  int close(int descriptor) override;

 private:
  static constexpr int descriptor = 3;

  Pelto::Ptr<FabricKnobs> knobs_;
  bool opened_ = false;
  bool readWrite_ = false;
};

}  // namespace Sim
