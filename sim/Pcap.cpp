#include "sim/Pcap.h"

#include <cmath>

#include "platform/framework/Assert.h"

namespace Sim {
namespace {

constexpr U32 magic = 0xa1b2c3d4;
constexpr U16 versionMajor = 2;
constexpr U16 versionMinor = 4;
/// Longer than any frame that the simulator makes.
constexpr U32 snapshotLength = 65535;
constexpr U32 linkTypeEthernet = 1;
constexpr S64 microsecondsPerSecond = 1'000'000;

/// Little-endian whatever the machine, so that a run writes the same bytes everywhere.
void put(Pelto::String& file, U32 value, int bytes = 4) {
  for (int byte = 0; byte < bytes; ++byte) {
    file.push_back(static_cast<char>(value >> (8 * byte)));
  }
}

}  // namespace

Pelto::String pcapFile(const std::vector<PcapRecord>& records) { return pcapHeader() + pcapRecords(records); }

Pelto::String pcapHeader() {
  Pelto::String file;
  put(file, magic);
  put(file, versionMajor, 2);
  put(file, versionMinor, 2);
  put(file, 0);  // the times are UTC
  put(file, 0);  // their accuracy
  put(file, snapshotLength);
  put(file, linkTypeEthernet);
  return file;
}

Pelto::String pcapRecords(const std::vector<PcapRecord>& records) {
  Pelto::String file;
  for (const PcapRecord& record : records) {
    QEL_ASSERT(record.frame.size() <= snapshotLength, record.frame.size());
    const auto microseconds = static_cast<S64>(std::llround(record.time * microsecondsPerSecond));
    put(file, static_cast<U32>(microseconds / microsecondsPerSecond));
    put(file, static_cast<U32>(microseconds % microsecondsPerSecond));
    put(file, static_cast<U32>(record.frame.size()));  // as captured
    put(file, static_cast<U32>(record.frame.size()));  // as sent
    file.append(record.frame.begin(), record.frame.end());
  }
  return file;
}

}  // namespace Sim
