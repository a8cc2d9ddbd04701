#pragma once

#include "sim/Peer.h"

namespace Sim {

class Switch;

/// `sim/eventor/<FAP>`: what each datagram builder of a FAP's Eventor engine holds, decoded from the chip, and the
/// datagram that it would send. A builder's frame is its header without the 2-byte port header, then the sFlow header's
/// sequence number 1, uptime 0 and sample count, and that many samples, each with one raw packet header record of 128
/// zero bytes: flow samples, or expanded ones when the queue holds samples of that size.
class EventorView : public Peer {
 public:
  explicit EventorView(Switch& sw);
};

}  // namespace Sim
