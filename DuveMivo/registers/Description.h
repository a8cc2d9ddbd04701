#pragma once

#include <iosfwd>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "DuveMivo/registers/Field.h"
#include "DuveMivo/registers/PortBlocks.h"
#include "DuveMivo/registers/Routes.h"
#include "platform/duve/Catalogue.h"
#include "platform/framework/Trace.h"

namespace Hardware {

/// " chipType: BCM88690_B0 variant: 0"
Pelto::String toString(const AsicUtils::ChipAndVariant& pair);
std::ostream& operator<<(std::ostream& out, const AsicUtils::ChipAndVariant& pair);

namespace MetaInfo {

extern const Qel::TraceHandle accessorTrace;
inline constexpr int callTraceLevel = 8;

/// A further copy of a table, on the chips for which it has an address. Its layout is that of variant 0.
struct Variant {
  Route route;
  PerChip<U32> address;
};

/// All that a data sheet says of a table or register, apart from its fields.
struct Sheet {
  ChipSet chips;
  PerChip<U16> words = 1;
  PerChip<U32> entries = 1;
  U16 arrayElements = 1;
  Route route;
  /// In place of a route: the identifier is a MAC port.
  PortBlock perPort = PortBlock::none;
  PerChip<U32> address;
  Variant variant1;
  Variant variant2;
  /// The identifier equal to the instance count is accepted too. Where there is only one instance, it names that one.
  bool spareIdentifier = false;
};

/// One operation of an accessor class, as traces and failures name it: "static U16", "width", "(U32, U8)".
struct Operation {
  std::string_view result;
  std::string_view name;
  std::string_view parameters;
};

/// One accessor class, and the answers that need no image. They are fatal for a chip or variant that the class lacks,
/// unless they say otherwise.
class Description {
 public:
  constexpr Description(std::string_view name, bool isTable, const Sheet& sheet, std::span<const Field> fields)
      : name(name), isTable(isTable), sheet(sheet), fields(fields) {
    for (U32 slot = 0; slot < knownChips.size(); ++slot) {
      spans_[slot] = {0, sheet.entries[slot]};
      widestWords = sheet.words[slot] > widestWords ? sheet.words[slot] : widestWords;
    }
    for (const Field& field : fields) {
      isExactMatch = isExactMatch || field.readOnly;
    }
  }

  /// 0 for a chip that lacks the class.
  U32 variantCount(U32 chipType) const;
  bool supports(U32 chipType, U8 variant) const { return variant < variantCount(chipType); }

  U16 width(U32 chipType, U8 variant) const;
  U32 entries(U32 chipType, U8 variant) const;
  U32 indexMin(U32 chipType, U8 variant) const;
  U32 arrayElements(U32 chipType, U8 variant) const;
  U32 arrayIndexMin(U32 chipType, U8 variant) const;
  U32 maxIdentifier(U32 chipType, U8 variant) const;
  U32 addrStride(U32 chipType, U8 variant) const;
  U16 fieldCount(U32 chipType, U8 variant) const;
  U16 instanceCount(U32 chipType, U8 variant) const;
  bool hasIdentifier(U32 chipType, U8 variant, U32 identifier) const;
  AsicUtils::EntrySpans entrySpans(U32 chipType, U8 variant) const;
  Raw8192 allFieldsMask(U32 chipType, U8 variant) const;

  /// Never fails: nothing for an entry that does not exist.
  std::optional<AsicUtils::SchanAddress> address(U32 chipType, const AsicUtils::Position& position) const;
  /// False for a chip or variant that the class lacks; fatal for a position out of range.
  bool getSchanAddress(U32 chipType, const AsicUtils::Position& position, U32& schanAddr, U32& accType,
                       U32& dstBlk) const;

  /// Writes the tags into a new image, or demands them of an existing one.
  void handleBuf(ChipType chipType, U8* buf, U16 len, bool existing, U8 variant) const;
  /// Never fails. A variant that a supported chip lacks has no tags to miss, so any image passes for it.
  bool recognises(ChipType chipType, const U8* buf, U16 len, U8 variant) const;

  Pelto::String signature(const Operation& operation) const;
  void traceCall(const Operation& operation, U32 chipType, U8 variant) const;
  [[noreturn, gnu::cold]] void fail(const Operation& operation, std::string_view expression,
                                    std::string_view message = {},
                                    std::source_location where = std::source_location::current()) const;

  std::string_view name;
  bool isTable;
  bool isExactMatch = false;
  U16 widestWords = 0;
  const Sheet& sheet;
  std::span<const Field> fields;

 private:
  U8 requireSlot(const Operation& operation, U32 chipType, U8 variant) const;
  U8 traceAndRequireSlot(const Operation& operation, U32 chipType, U8 variant) const;
  U16 instancesOf(U32 chipType) const;
  void requireArrayIndex(U32 chipType, U16 arrayIndex) const;
  void requireEntry(U32 chipType, const AsicUtils::Position& position) const;
  void requirePort(U32 chipType, const AsicUtils::Position& position) const;

  AsicUtils::EntrySpan spans_[knownChips.size()]{};
};

}  // namespace MetaInfo
}  // namespace Hardware
