/*
 * Reads the datagram builders of a chip's Eventor engine and assembles the sFlow datagram that
 * each would send. Reading is done in one place, eventorBuilders, which goes through Reader; the
 * rest builds on its result. From there eventorDatagrams picks the sFlow builders that are
 * programmed, eventorRecords gathers those of the switch's chips and stamps them, and
 * eventorCapture makes a capture of the records. The inspector's view shows the same builders with
 * their bytes as hex. Nothing is cached here, so each call reads the chip again.
 */
#include "sim/EventorView.h"

#include <algorithm>

#include "platform/duve/Catalogue.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Codec.h"
#include "sim/Chips.h"
#include "sim/Inspector.h"
#include "sim/Pcap.h"
#include "sim/Switch.h"
#include "sim/View.h"

namespace Sim {
namespace {

using Image = std::vector<U8>;

constexpr U32 numBuilders = 16;
/// Those of sFlow's contexts: IPv4, IPv6, and the two with expanded samples.
constexpr U32 sflowBuilders = 4;
// A builder's stack is two elements of this many bytes, so at most 128 bytes of header can be
// read.
constexpr U32 stackHalfBytes = 64;
constexpr U32 portHeaderBytes = 2;
// The whole sample: 40 bytes from the format up to the record count, then a record of 8 + 16 + 128
// = 152 bytes.
constexpr U32 flowSampleBytes = 192;
// 12 bytes more than a flow sample: the source id type, and a format word each for input and
// output.
constexpr U32 expandedFlowSampleBytes = 204;
constexpr U32 rawHeaderBytes = 128;
/// Longer than any Eventor image.
constexpr std::size_t imageBytes = 128;

// The view's read fills this by position, so the order of the members must match the initializer
// there.
struct BuilderFields {
  U32 size = 0;
  U32 samples = 0;
  U32 queueMaxSize = 0;
  Pelto::String header;
  Pelto::String frame;

  QEL_FIELDS(size, samples, queueMaxSize, header, frame);
};

struct Builders {
  std::map<U32, BuilderFields> builder;

  QEL_FIELDS(builder);
};

// Puts the most significant byte first, as sFlow has it on the wire: 0x00000102 is appended as 00
// 00 01 02.
void append32(Image& frame, U32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    frame.push_back(static_cast<U8>(value >> shift));
  }
}

/// A sample of the given size: its format and length, its fields, and one raw packet header record.
void appendSample(Image& frame, bool expanded) {
  append32(frame, expanded ? 3 : 1);
  // The length does not count the format and length words themselves, so it is 184, or 196 when
  // expanded. A field added or removed below must change the size constants too.
  append32(frame, (expanded ? expandedFlowSampleBytes : flowSampleBytes) - 8);
  append32(frame, 1);  // sequence number
  if (expanded) {
    append32(frame, 0);  // source id type
  }
  append32(frame, 0);  // source id
  append32(frame, 1);  // sampling rate
  append32(frame, 1);  // sample pool
  append32(frame, 0);  // drops
  if (expanded) {
    for (int field = 0; field < 4; ++field) {
      append32(frame, 0);  // input and output, each a format and a value
    }
  } else {
    append32(frame, 0);  // input
    append32(frame, 0);  // output
  }
  append32(frame, 1);  // records
  append32(frame, 1);  // raw packet header
  // The record's length: the four words that follow and the packet header, 16 + 128 = 144.
  append32(frame, rawHeaderBytes + 16);
  append32(frame, 1);  // Ethernet
  append32(frame, rawHeaderBytes);
  append32(frame, 0);  // stripped
  append32(frame, rawHeaderBytes);
  frame.insert(frame.end(), rawHeaderBytes, 0);
}

Pelto::String hex(const Image& bytes) {
  Pelto::String text;
  for (const U8 byte : bytes) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

class Reader {
 public:
  explicit Reader(ChipStore& chip) : chip_(chip) {}

  // A class, field or location that the catalogue lacks for this chip type gives a default value
  // instead of an error, so callers need not ask first whether the chip has it.
  Raw1024 field(const char* className, const char* fieldName, U16 arrayIndex, U32 entry = 0) const {
    const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(className);
    const auto info = accessorClass ? accessorClass->field(chip_.chipType(), fieldName) : std::nullopt;
    const auto location = accessorClass ? ChipStore::Location::of(*accessorClass, chip_.chipType(),
                                                                  {.arrayIndex = arrayIndex, .tableEntry = entry})
                                        : std::nullopt;
    if (!info || !location) {
      return {};
    }
    return info->decode(chip_.read(*location, imageBytes));
  }
  U32 number(const char* className, const char* fieldName, U16 arrayIndex) const {
    return static_cast<U32>(field(className, fieldName, arrayIndex).bits(0, 32));
  }

 private:
  ChipStore& chip_;
};

class EventorBuildersView : public View {
 public:
  explicit EventorBuildersView(Chips& chips) : chips_(chips) {}

  Qel::Value read(const Pelto::String& fapName) override {
    Builders result;
    U32 number = 0;
    for (const EventorBuilder& builder : eventorBuilders(chips_.named(fapName))) {
      result.builder[number++] = {builder.size, builder.samples, builder.queueMaxSize, hex(builder.header),
                                  hex(builder.frame)};
    }
    return Qel::encode(result);
  }
  Qel::Value keysAsRead(const Pelto::String&, Qel::Value expected) override {
    return Qel::keysAsRead<Builders>(std::move(expected));
  }

 private:
  Chips& chips_;
};

}  // namespace

// Judges the header after it was cut to its size: an empty header is not programmed, and bytes
// beyond the size do not count.
bool EventorBuilder::programmed() const {
  return std::ranges::any_of(header, [](U8 byte) { return byte != 0; });
}

std::vector<EventorBuilder> eventorBuilders(ChipStore& chip) {
  const Reader reader(chip);
  std::vector<EventorBuilder> builders(numBuilders);
  for (U32 number = 0; number < numBuilders; ++number) {
    EventorBuilder& builder = builders[number];
    builder.size = reader.number("EventorTransmitHeaderStackSize", "transmitHeaderSize", U16(number));
    builder.samples = reader.number("EventorEvpckHeaderStack", "evpckHeaderStackDestination", U16(number));
    builder.queueMaxSize = reader.number("EventorTxContextQueueMaxSize", "maxBufferSize", U16(number));
    // The stack holds the header byte-reversed: bytes 0 to 63 in element 2b + 1, the rest in element 2b.
    Image& header = builder.header;
    // The higher element comes first because it holds the start of the header: builder 3 reads
    // element 7, then element 6, and header byte 0 is byte 63 of element 7.
    for (const U16 element : {U16(2 * number + 1), U16(2 * number)}) {
      const Raw1024 half = reader.field("EventorTransmitHeaderStack", "transmitHeaderStackData", element);
      for (U32 byte = 0; byte < stackHalfBytes; ++byte) {
        header.push_back(half[stackHalfBytes - 1 - byte]);
      }
    }
    // This only shortens: with a size above 128 the header keeps the 128 bytes that were read.
    header.resize(std::min<std::size_t>(builder.size, header.size()));
    if (header.size() > portHeaderBytes) {
      Image& frame = builder.frame;
      frame.assign(header.begin() + portHeaderBytes, header.end());
      append32(frame, 1);  // sequence number
      append32(frame, 0);  // uptime
      append32(frame, builder.samples);
      // The kind of sample is inferred from the room for each: 1020 bytes for 5 samples is 204, so
      // expanded, while 960 is 192, so plain. Testing for zero samples first keeps the division
      // defined.
      const bool expanded = builder.samples != 0 && builder.queueMaxSize / builder.samples == expandedFlowSampleBytes;
      for (U32 sample = 0; sample < builder.samples; ++sample) {
        appendSample(frame, expanded);
      }
    }
  }
  return builders;
}

std::vector<Image> eventorDatagrams(ChipStore& chip) {
  std::vector<Image> datagrams;
  const std::vector<EventorBuilder> builders = eventorBuilders(chip);
  for (U32 number = 0; number < sflowBuilders; ++number) {
    // Both tests are needed: a header of one or two nonzero bytes is programmed, yet has no frame.
    if (builders[number].programmed() && !builders[number].frame.empty()) {
      datagrams.push_back(builders[number].frame);
    }
  }
  return datagrams;
}

std::vector<PcapRecord> eventorRecords(Switch& sw) {
  Chips& chips = sw.peer<Chips>();
  const auto status = sw.entity<Hardware::Duve::Status>(Hardware::Duve::statusPath);
  // Sorting by name here is what fixes the order of the records. A FAP that has no chip is left
  // out.
  std::map<Pelto::String, ChipStore*> byName;
  for (const auto& [fap, name] : status->fapName) {
    if (ChipStore* chip = chips.chip(fap)) {
      byName[name] = chip;
    }
  }
  std::vector<PcapRecord> records;
  for (const auto& [name, chip] : byName) {
    for (Image& datagram : eventorDatagrams(*chip)) {
      records.push_back({sw.loop().now(), std::move(datagram)});
    }
  }
  return records;
}

Pelto::String eventorCapture(Switch& sw) { return pcapFile(eventorRecords(sw)); }

EventorView::EventorView(Switch& sw) {
  sw.inspector().viewIs("sim/eventor", std::make_shared<EventorBuildersView>(sw.peer<Chips>()));
}

}  // namespace Sim
