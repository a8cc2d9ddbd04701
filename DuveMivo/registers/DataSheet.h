#pragma once

// How an accessor class is declared:
//
//   class EgressLlvpTable : public MetaInfo::Table<EgressLlvpTable> {
//     DATA_SHEET(EgressLlvpTable, .chips = jericho2, .entries = 1024, .route = etppc, .address = ...);
//     FIELDS(
//       //    stem                  hardware name           chips     offset width
//       FIELD(incomingTagStructure, INCOMING_TAG_STRUCTURE, {jericho2, 3,     5}));
//   };
//
// A field `foo` gives the class `fooIs(value)`, `fooMask()`, `foo()`, `isFooValid()`, `fooLen()` and `fooOffset()`. Its
// value type is the smallest that holds its widest placement, and a chip that no placement names lacks it. Fields may
// overlap. A new class is also listed in DuveMivoMetaInfo.cpp, and a new hardware name in FieldNames.h.

#include <array>

#include "DuveMivo/registers/Accessor.h"
#include "DuveMivo/registers/FieldNames.h"

namespace Hardware::MetaInfo {

/// What tables and registers have in common: construction, and the queries that need no object.
template <class Class>
class Described : public Accessor {
  struct Storage {
    std::array<U8, 4 * Class::description.widestWords> storage{};
  };

 public:
  /// `existing` says that the image already holds an entry, which matters to the exact-match classes only.
  explicit Described(ChipType chipType, U8* buf = nullptr, U16 len = 0, bool existing = false, U8 variant = 0)
      : Accessor(Class::description, chipType, buf, len, existing, variant) {}

  /// The accessor together with an image of the class's greatest width.
  class WithStorage : private Storage, public Class {
   public:
    explicit WithStorage(ChipType chipType, U8 variant = 0)
        : Storage(), Class(chipType, Storage::storage.data(), sizeof(Storage), false, variant) {}
    WithStorage(const WithStorage&) = delete;
    WithStorage& operator=(const WithStorage&) = delete;
  };

  /// The image without the bits that belong to no field. On every chip it must be as long as the class's widest.
  auto getAllFields() const {
    ValueOf<32 * Class::description.widestWords> value{};
    copyAllFields(&value);
    return value;
  }

  using Accessor::allFieldsMask, Accessor::arrayElements, Accessor::fieldCount, Accessor::getSchanAddress,
      Accessor::hasIdentifier, Accessor::instanceCount, Accessor::width;

  static bool chipTypeVariantValid(ChipType chip, U8 variant) { return Class::description.supports(chip, variant); }
  static U16 width(U32 chip, U8 variant) { return Class::description.width(chip, variant); }
  static U32 arrayElements(U32 chip, U8 variant) { return Class::description.arrayElements(chip, variant); }
  static U16 fieldCount(U32 chip, U8 variant) { return Class::description.fieldCount(chip, variant); }
  static U16 instanceCount(U32 chip, U8 variant) { return Class::description.instanceCount(chip, variant); }
  static Raw8192 allFieldsMask(U32 chip, U8 variant) { return Class::description.allFieldsMask(chip, variant); }
  static bool hasIdentifier(U32 chip, U8 variant, U32 identifier) {
    return Class::description.hasIdentifier(chip, variant, identifier);
  }
  static bool getSchanAddress(U32 chip, U8 variant, U32& schanAddr, U32& accType, U32& dstBlk, U16 identifier,
                              U32 tableEntry, U16 arrayIndex) {
    return Class::description.getSchanAddress(chip, {variant, identifier, arrayIndex, tableEntry}, schanAddr, accType,
                                              dstBlk);
  }
  static void handleBuf(ChipType chip, U8* buf, U16 len, bool existing, U8 variant) {
    Class::description.handleBuf(chip, buf, len, existing, variant);
  }
};

template <class Class>
class Table : public Described<Class> {
 public:
  using Described<Class>::Described;
  using Accessor::entries, Accessor::entrySpans, Accessor::tableVariantCount;
  using EntrySpans = AsicUtils::EntrySpans;

  static U16 tableWidth(U32 chip, U8 variant) { return Class::description.width(chip, variant); }
  static U32 entries(U32 chip, U8 variant) { return Class::description.entries(chip, variant); }
  static EntrySpans entrySpans(U32 chip, U8 variant) { return Class::description.entrySpans(chip, variant); }
  static U32 tableVariantCount(U32 chip) { return Class::description.variantCount(chip); }
  static U32 index_min(U32 chip, U8 variant) { return Class::description.indexMin(chip, variant); }
  static U32 arrayIndex_min(U32 chip, U8 variant) { return Class::description.arrayIndexMin(chip, variant); }
  U32 index_min() const { return index_min(this->chipType(), this->variant()); }
  U32 arrayIndex_min() const { return arrayIndex_min(this->chipType(), this->variant()); }
  bool isPrimary() const { return true; }

 protected:
  using Kind = Table;
  static constexpr bool kindIsTable = true;
};

template <class Class>
class Register : public Described<Class> {
 public:
  using Described<Class>::Described;
  using Accessor::maxIdentifier;

  static U16 regWidth(U32 chip, U8 variant) { return Class::description.width(chip, variant); }
  static U32 maxIdentifier(U32 chip, U8 variant) { return Class::description.maxIdentifier(chip, variant); }
  static U32 addrStride(U32 chip, U8 variant) { return Class::description.addrStride(chip, variant); }
  U32 addrStride() const { return addrStride(this->chipType(), this->variant()); }

 protected:
  using Kind = Register;
  static constexpr bool kindIsTable = false;
};

}  // namespace Hardware::MetaInfo

// clang-format off

/// Opens an accessor class, with the members of its `MetaInfo::Sheet`.
#define DATA_SHEET(Class, ...)                                   \
 private:                                                        \
  static constexpr std::string_view className = #Class;          \
  static constexpr MetaInfo::Sheet sheet = [] {                  \
    using namespace MetaInfo;                                    \
    return Sheet{__VA_ARGS__};                                   \
  }();                                                           \
 public:                                                         \
  using Kind::Kind

/// Follows it, with the rows below, one after the other.
#define FIELDS(rows)                                                                            \
 private:                                                                                       \
  struct Row { enum { SHEET_EACH(SHEET_INDEX_A rows) }; };                                      \
  static constexpr auto fields = [] {                                                           \
    using namespace MetaInfo;                                                                   \
    return std::array{SHEET_EACH(SHEET_DESCRIBE_A rows)};                                       \
  }();                                                                                          \
  template <int row> using Value = MetaInfo::ValueOf<fields[row].widest>;                       \
 public:                                                                                        \
  SHEET_EACH(SHEET_MEMBERS_A rows)                                                              \
  static constexpr MetaInfo::Description description{className, kindIsTable, sheet, fields}

/// A row: stem, hardware name, and one `MetaInfo::Placement` for each set of chips.
#define FIELD(stem, NAME, ...) (readWrite, stem, #NAME, FIELD_NAME_##NAME, __VA_ARGS__)
/// A field without `Is` and `Mask`. Those that hold tags are written and checked in the order of their rows.
#define CONST_FIELD(stem, NAME, ...) (readOnly, stem, #NAME, FIELD_NAME_##NAME, __VA_ARGS__)

/// The rows of a numbered family, `stem0` (NAME_0) and so on. Its placements are those of member 0, with `Every`.
#define FIELDS_0_TO_7(stem, NAME, ...)                                                \
  FIELD(stem##0, NAME##_0, __VA_ARGS__) FIELD(stem##1, NAME##_1, __VA_ARGS__)         \
  FIELD(stem##2, NAME##_2, __VA_ARGS__) FIELD(stem##3, NAME##_3, __VA_ARGS__)         \
  FIELD(stem##4, NAME##_4, __VA_ARGS__) FIELD(stem##5, NAME##_5, __VA_ARGS__)         \
  FIELD(stem##6, NAME##_6, __VA_ARGS__) FIELD(stem##7, NAME##_7, __VA_ARGS__)
#define FIELDS_8_TO_15(stem, NAME, ...)                                               \
  FIELD(stem##8, NAME##_8, __VA_ARGS__) FIELD(stem##9, NAME##_9, __VA_ARGS__)         \
  FIELD(stem##10, NAME##_10, __VA_ARGS__) FIELD(stem##11, NAME##_11, __VA_ARGS__)     \
  FIELD(stem##12, NAME##_12, __VA_ARGS__) FIELD(stem##13, NAME##_13, __VA_ARGS__)     \
  FIELD(stem##14, NAME##_14, __VA_ARGS__) FIELD(stem##15, NAME##_15, __VA_ARGS__)

/// `helper(index)` and `helperIs(index, value)`, which reach the rows from `first` to `last`.
#define INDEXED(helper, first, last)                                                                         \
  Value<Row::first> helper(U32 index) const {                                                                \
    return getField<Value<Row::first>>(memberOf({&fields[Row::first], &fields[Row::last] + 1}, index, #helper)); \
  }                                                                                                          \
  void helper##Is(U32 index, Value<Row::first> value) {                                                      \
    setField(memberOf({&fields[Row::first], &fields[Row::last] + 1}, index, #helper "Is"), value);           \
  }                                                                                                          \
  static_assert(Row::first < Row::last)

/// `isClass(chipType, buf, len, variant)`: whether an image carries the class's tags, if it has any.
#define RECOGNISER(Class)                                                         \
  static bool is##Class(ChipType chipType, const U8* buf, U16 len, U8 variant) {  \
    return description.recognises(chipType, buf, len, variant);                   \
  }                                                                               \
  static_assert(true)

// The rows are a sequence, (...)(...)(...). To walk it, macros _A and _B each take a row and leave the other's name in
// front of the next; the name that is left over at the end is pasted into one that expands to nothing.
#define SHEET_EACH(...) SHEET_PASTE_END(__VA_ARGS__)
#define SHEET_PASTE_END(...) __VA_ARGS__##_END

#define SHEET_INDEX_A(access, stem, ...) stem, SHEET_INDEX_B
#define SHEET_INDEX_B(access, stem, ...) stem, SHEET_INDEX_A
#define SHEET_INDEX_A_END
#define SHEET_INDEX_B_END

#define SHEET_DESCRIBE(access, stem, name, id, Stem, ...) Field(Access::access, #stem, #Stem, name, id, {__VA_ARGS__}),
#define SHEET_DESCRIBE_A(...) SHEET_DESCRIBE(__VA_ARGS__) SHEET_DESCRIBE_B
#define SHEET_DESCRIBE_B(...) SHEET_DESCRIBE(__VA_ARGS__) SHEET_DESCRIBE_A
#define SHEET_DESCRIBE_A_END
#define SHEET_DESCRIBE_B_END

#define SHEET_MEMBERS_readOnly(stem, Stem)                                                   \
  Value<Row::stem> stem() const { return getField<Value<Row::stem>>(fields[Row::stem]); }    \
  bool is##Stem##Valid() const { return isValid(fields[Row::stem]); }                        \
  U16 stem##Len() const { return lenOf(fields[Row::stem]); }                                 \
  U16 stem##Offset() const { return offsetOf(fields[Row::stem]); }
#define SHEET_MEMBERS_readWrite(stem, Stem)                                                  \
  void stem##Is(const Value<Row::stem>& value) { setField(fields[Row::stem], value); }       \
  void stem##Mask() { maskField(fields[Row::stem]); }                                        \
  SHEET_MEMBERS_readOnly(stem, Stem)
#define SHEET_MEMBERS_A(access, stem, name, id, Stem, ...) SHEET_MEMBERS_##access(stem, Stem) SHEET_MEMBERS_B
#define SHEET_MEMBERS_B(access, stem, name, id, Stem, ...) SHEET_MEMBERS_##access(stem, Stem) SHEET_MEMBERS_A
#define SHEET_MEMBERS_A_END
#define SHEET_MEMBERS_B_END

// clang-format on
