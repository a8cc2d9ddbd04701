#pragma once

#include <vector>

#include "platform/framework/EventLoop.h"

namespace Sim {

/// One frame of a capture, and when it was seen.
struct PcapRecord {
  Qel::Seconds time = 0;
  std::vector<U8> frame;
};

/// A capture file of Ethernet frames as Wireshark and tshark read it: the classic format, version 2.4, little-endian,
/// times in microseconds, every frame whole.
Pelto::String pcapFile(const std::vector<PcapRecord>& records);
/// The two parts of that file: the global header, the same for every capture, and the records that follow it.
Pelto::String pcapHeader();
Pelto::String pcapRecords(const std::vector<PcapRecord>& records);

}  // namespace Sim
