#pragma once

#include <array>

#include "platform/framework/Trace.h"

/// The binary trace: always on, and kept in a file of fixed size that survives a crash. Each level is a ring of
/// `Record`s; the rings lie one after another, level 0 first.
namespace Zephlog {

/// The size of each level's ring, in KiB.
using SizeSpec = std::array<U32, Qel::traceLevelCount>;

struct Record {
  /// Counts from 1 across all levels; 0 in a record never written.
  U64 sequence;
  double time;
  /// Cut to fit, and padded with zeros.
  char text[240];
};
static_assert(sizeof(Record) == 256);

/// An open trace file.
class TraceHandle {
 public:
  TraceHandle() = default;
  TraceHandle(const TraceHandle&) = delete;
  ~TraceHandle() { close(); }

  bool open(const Pelto::String& fileName, const SizeSpec& sizes);
  /// Whether a record of `level` is kept: the file is open and gives the level a ring.
  bool takes(int level) const { return records_ != nullptr && rings_.at(static_cast<std::size_t>(level)).size != 0; }
  /// Does nothing unless the level is taken.
  void write(int level, std::string_view text);
  const Pelto::String& path() const { return path_; }

 private:
  struct Ring {
    U32 first = 0;
    U32 size = 0;
    U32 next = 0;
  };

  void close();

  int descriptor_ = -1;
  /// The file's records, mapped.
  Record* records_ = nullptr;
  U32 recordCount_ = 0;
  Pelto::String path_;
  bool temporary_ = false;
  U64 sequence_ = 0;
  std::array<Ring, Qel::traceLevelCount> rings_;
};

/// The process's trace file.
TraceHandle& defaultHandle();

/// Opens the process's trace file in the directory `ZEPHLOGDIR`; "%d" in the name stands for the process id. Without
/// that variable the file lies in the temporary directory, and only a crash leaves it behind.
inline bool initialize(const Pelto::String& fileName, const SizeSpec& sizes) {
  return defaultHandle().open(fileName, sizes);
}

}  // namespace Zephlog

/// Writes a `{}`-formatted record to the binary trace. A level that is not taken evaluates no argument.
#define ZTRACE(level, ...)                                              \
  do {                                                                  \
    ::Zephlog::TraceHandle& zephlogHandle = ::Zephlog::defaultHandle(); \
    if (zephlogHandle.takes(level)) {                                   \
      zephlogHandle.write(level, ::Qel::format(__VA_ARGS__));           \
    }                                                                   \
  } while (false)

/// Writes one record to both the binary and the text trace.
#define BOTH_TRACE(level, ...)                                   \
  do {                                                           \
    const ::Pelto::String bothText = ::Qel::format(__VA_ARGS__); \
    ::Zephlog::defaultHandle().write(level, bothText);           \
    TRACE(level, "{}", bothText);                                \
  } while (false)
