#pragma once

#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include "platform/duve/ChipType.h"
#include "platform/entities/SwTable.h"

namespace Hardware::Duve::Mivo {

/// Writes the agent's fields of one chip table, on one FAP, into a shared software table. Making a writer declares the
/// fields as the table's mask, unless the FAP has one; `->` reaches an image that starts as zero.
///
///   SwTableWriter<EtppaPerPortTable> entry(table, fapId, chipType, {&EtppaPerPortTable::llvpProfileMask});
///   entry->llvpProfileIs(profile);
///   entry.add(fapPortId, core);
template <class Accessor>
class SwTableWriter {
 public:
  using FieldMask = void (Accessor::*)();

  /// Without a list of fields the agent owns them all.
  SwTableWriter(SwTable& table, FapId fapId, ChipType chipType, std::initializer_list<FieldMask> fields = {})
      : table_(table), fapId_(fapId), image_(chipType) {
    if (!table_.entryMaskHas(fapId_)) {
      declareMask(fields);
    }
  }

  Accessor* operator->() { return &image_; }

  void add(U16 index, U8 instance) { table_.addSwTableEntry(image_.image().data(), fapId_, index, 0, instance); }
  void addToEveryInstance(U16 index) {
    for (U8 instance = 0; instance < image_.instanceCount(); ++instance) {
      add(index, instance);
    }
  }
  void del(U16 index, U8 instance) { table_.delSwTableEntry({fapId_, index, 0, instance}); }

 private:
  void declareMask(std::initializer_list<FieldMask> fields) {
    const U32 length = image_.width() * sizeof(U32);
    if (std::empty(fields)) {
      table_.setupSwTableMask(fapId_, image_.allFieldsMask().data(), length);
      return;
    }
    for (const FieldMask field : fields) {
      (image_.*field)();
    }
    table_.setupSwTableMask(fapId_, image_.image().data(), length);
    std::ranges::fill(image_.image(), 0);
  }

  SwTable& table_;
  FapId fapId_;
  typename Accessor::WithStorage image_;
};

/// Writes one entry of a table of which the agent owns a single field:
///
///   writeSwTableField(table, fapId, chipType, &IppePinfoLlr::defaultCpuTrapCodeMask,
///                     &IppePinfoLlr::defaultCpuTrapCodeIs, trapCode, fapPort, core);
template <class Accessor, class Value>
void writeSwTableField(SwTable& table, FapId fapId, ChipType chipType, void (Accessor::*mask)(),
                       void (Accessor::*fieldIs)(const Value&), std::type_identity_t<Value> value, U16 index,
                       U8 instance) {
  SwTableWriter<Accessor> entry(table, fapId, chipType, {mask});
  (entry.operator->()->*fieldIs)(value);
  entry.add(index, instance);
}

}  // namespace Hardware::Duve::Mivo
