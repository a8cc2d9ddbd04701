#include "platform/framework/Zephlog.h"

#include <fcntl.h>
#include <sys/mman.h>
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
  descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor_ < 0) {
    return false;
  }
  // The rings are written through a shared mapping, with no system call per record; the kernel keeps what is written
  // when the process dies. The blocks are reserved first, so that a full disk fails here rather than at a write.
  if (records == 0) {
    return true;
  }
  const std::size_t bytes = static_cast<std::size_t>(offsetOf(records));
  void* const mapped = posix_fallocate(descriptor_, 0, offsetOf(records)) == 0
                           ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0)
                           : MAP_FAILED;
  if (mapped == MAP_FAILED) {
    close();
    return false;
  }
  records_ = static_cast<Record*>(mapped);
  recordCount_ = records;
  return true;
}

void TraceHandle::write(int level, std::string_view text) {
  if (!takes(level)) {
    return;
  }
  Ring& ring = rings_.at(static_cast<std::size_t>(level));
  Record& record = records_[ring.first + ring.next];
  record = {.sequence = ++sequence_, .time = Qel::System::currentTime(), .text = {}};
  text.copy(record.text, sizeof(record.text) - 1);
  ring.next = (ring.next + 1) % ring.size;
}

void TraceHandle::close() {
  if (records_ != nullptr) {
    munmap(std::exchange(records_, nullptr), static_cast<std::size_t>(offsetOf(std::exchange(recordCount_, 0))));
  }
  if (descriptor_ >= 0) {
    ::close(std::exchange(descriptor_, -1));
    if (temporary_) {
      unlink(path_.c_str());
    }
  }
}

TraceHandle& defaultHandle() { return *AgentBase::Process::current().instance<TraceHandle>(); }

}  // namespace Zephlog
