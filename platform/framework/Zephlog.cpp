#include "platform/framework/Zephlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/framework/EventLoop.h"
#include "platform/framework/Process.h"

namespace Zephlog {
namespace {

constexpr U32 recordsPerKiB = 1024 / sizeof(Record);

off_t offsetOf(U32 record) { return static_cast<off_t>(record * sizeof(Record)); }

}  // namespace

bool TraceHandle::open(const Pelto::String& fileName, const SizeSpec& sizes) {
  close();
  Pelto::String name = fileName;
  if (const auto mark = name.find("%d"); mark != Pelto::String::npos) {
    name.replace(mark, 2, std::to_string(getpid()));
  }
  const char* directory = std::getenv("ZEPHLOGDIR");
  temporary_ = !directory || *directory == '\0';
  std::error_code ignored;
  path_ = (temporary_ ? std::filesystem::temp_directory_path(ignored) : directory) / name;

  U32 records = 0;
  for (std::size_t level = 0; level < sizes.size(); ++level) {
    rings_[level] = {.first = records, .size = sizes[level] * recordsPerKiB};
    records += rings_[level].size;
  }

  // Always a new file: the name is predictable, and may have been planted as a link in a shared directory.
  unlink(path_.c_str());
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor_ >= 0 && ftruncate(descriptor_, offsetOf(records)) != 0) {
    close();
  }
  return descriptor_ >= 0;
}

void TraceHandle::write(int level, std::string_view text) {
  Ring& ring = rings_.at(static_cast<std::size_t>(level));
  if (descriptor_ < 0 || ring.size == 0) {
    return;
  }
  Record record{.sequence = ++sequence_, .time = Qel::System::currentTime(), .text = {}};
  text.copy(record.text, sizeof(record.text) - 1);
  if (pwrite(descriptor_, &record, sizeof(record), offsetOf(ring.first + ring.next)) == sizeof(record)) {
    ring.next = (ring.next + 1) % ring.size;
  }
}

void TraceHandle::close() {
  if (descriptor_ >= 0) {
    ::close(std::exchange(descriptor_, -1));
    if (temporary_) {
      unlink(path_.c_str());
    }
  }
}

TraceHandle& defaultHandle() { return *AgentBase::Process::current().instance<TraceHandle>(); }

}  // namespace Zephlog
