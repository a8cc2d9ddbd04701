#include "platform/duve/DeviceFile.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/framework/Process.h"

namespace Hardware::Duve {

namespace {

struct ProcessDeviceFile {
  Pelto::Ptr<DeviceFile> files = std::make_shared<DeviceFile>();
};

}  // namespace

int DeviceFile::open(const Pelto::String& path, int flags) { return ::open(path.c_str(), flags); }

int DeviceFile::ioctl(int descriptor, unsigned long request, std::span<char> argument) {
  return ::ioctl(descriptor, request, argument.data());
}

int DeviceFile::close(int descriptor) { return ::close(descriptor); }

DeviceFile& DeviceFile::ofProcess() { return *AgentBase::Process::current().instance<ProcessDeviceFile>()->files; }

void DeviceFile::ofProcessIs(Pelto::Ptr<DeviceFile> files) {
  AgentBase::Process::current().instance<ProcessDeviceFile>()->files = std::move(files);
}

}  // namespace Hardware::Duve
