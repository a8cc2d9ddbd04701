#pragma once

#include "sim/Pcap.h"
#include "sim/Peer.h"

namespace Sim {

class ChipStore;
class Switch;

/// What one datagram builder of a FAP's Eventor engine holds, read from the chip.
struct EventorBuilder {
  U32 size = 0;
  U32 samples = 0;
  U32 queueMaxSize = 0;
  /// Its header stack in the order sent, cut to the size.
  std::vector<U8> header;
  /// The datagram that it would send: the header without its 2-byte port header, then the sFlow header's sequence
  /// number 1, uptime 0 and sample count, and that many samples, each with one raw packet header record of 128 zero
  /// bytes: flow samples, or expanded ones when the queue holds samples of that size. Empty when the header holds no
  /// more than the port header.
  std::vector<U8> frame;

  /// The header stack holds something.
  bool programmed() const;
};

/// The 16 builders of the chip's Eventor engine, by number.
std::vector<EventorBuilder> eventorBuilders(ChipStore& chip);

/// The datagrams that the chip's Eventor engine is programmed to send: the frames of the builders of sFlow's contexts,
/// 0 to 3, in that order, each whose header stack holds something. The other builders serve no context that samples.
std::vector<std::vector<U8>> eventorDatagrams(ChipStore& chip);

/// The datagrams that every FAP's Eventor engine is programmed to send, FAP by FAP in the order of their names, each
/// stamped with the simulated time now.
std::vector<PcapRecord> eventorRecords(Switch& sw);
/// The same as a capture file (sim/Pcap.h).
Pelto::String eventorCapture(Switch& sw);

/// `sim/eventor/<FAP>`: each builder of a FAP's Eventor engine, as `eventorBuilders` reads it.
class EventorView : public Peer {
 public:
  explicit EventorView(Switch& sw);
};

}  // namespace Sim
