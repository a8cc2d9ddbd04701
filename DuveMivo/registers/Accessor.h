#pragma once

#include <cstring>

#include "DuveMivo/registers/Description.h"
#include "platform/duve/AsicBase.h"

namespace Hardware::MetaInfo {

/// The engine of all accessor classes: every operation on an image, driven by the class's description. Any misuse is
/// fatal. Nothing allocates unless it is traced.
class Accessor : public AsicUtils::BcmAsicBase {
 public:
  void setField64(U32 fieldId, U64 value) final;
  U64 stringField(const Pelto::String& fieldName, U16 word = 0) const final;
  void stringFieldIs(const Pelto::String& fieldName, const U64& value) final;
  U16 fieldWidth(U32 fieldId) const final;
  U16 fieldOffset(U32 fieldId) const final;
  bool isFieldValid(U32 fieldId) const final;

  U16 width() const final;
  U32 entries() const final;
  U32 maxIdentifier() const final;
  U16 fieldCount() const final;
  bool isTable() const final;
  Raw8192 allFieldsMask() const final;
  U16 instanceCount() const final;
  bool hasIdentifier(U32 identifier) const final;
  U32 arrayElements() const final;
  U32 tableVariantCount() const final;
  AsicUtils::EntrySpans entrySpans() const final;
  bool getSchanAddress(U32& schanAddr, U32& accType, U32& dstBlk, U16 identifier, U32 tableEntry = 0,
                       U16 arrayIndex = 0) const final;

 protected:
  Accessor(const Description& description, ChipType chipType, U8* buf, U16 len, bool existing, U8 variant);

  template <class Value>
  Value getField(const Field& field) const {
    if constexpr (std::is_integral_v<Value>) {
      const Layout& layout = field.layout[slot_];
      if (inWholeWords(layout)) [[likely]] {
        return static_cast<Value>(loadWords(layout) >> (layout.offset % 32) & layout.max());
      }
    }
    Value value{};
    copyOut(field, &value, sizeof value);
    return value;
  }

  template <class Value>
  void setField(const Field& field, const Value& value) {
    if constexpr (std::is_integral_v<Value>) {
      const Layout& layout = field.layout[slot_];
      if (inWholeWords(layout) && value <= layout.max()) [[likely]] {
        const int shift = layout.offset % 32;
        storeWords(layout, (loadWords(layout) & ~(layout.max() << shift)) | U64{value} << shift);
      } else {
        checkAndSet(field, value);
      }
    } else {
      copyIn(field, &value, sizeof value);
    }
  }

  void maskField(const Field& field);
  bool isValid(const Field& field) const;
  U16 lenOf(const Field& field) const;
  U16 offsetOf(const Field& field) const;

  /// Member `index` of a numbered family, on behalf of the operation named `helper`.
  const Field& memberOf(std::span<const Field> family, U32 index, std::string_view helper) const;
  void copyAllFields(void* result) const;

 private:
  /// Whether a field may skip the general path, which traces, checks and copies bit runs.
  bool inWholeWords(const Layout& layout) const {
    // One comparison: for a layout that is never reached, 0 - 1 wraps around to more than any length.
    return layout.wordBytes - 1 < len_ && !accessorTrace.enabled(callTraceLevel);
  }
  static bool straddles(const Layout& layout) { return layout.offset % 32 + layout.width > 32; }
  U8* firstWord(const Layout& layout) const { return buf_ + layout.offset / 32 * 4; }

  U64 loadWords(const Layout& layout) const {
    U32 low = 0;
    U32 high = 0;
    std::memcpy(&low, firstWord(layout), sizeof low);
    if (straddles(layout)) {
      std::memcpy(&high, firstWord(layout) + sizeof low, sizeof high);
    }
    return U64{high} << 32 | low;
  }

  void storeWords(const Layout& layout, U64 words) {
    const U32 low = static_cast<U32>(words);
    const U32 high = static_cast<U32>(words >> 32);
    U8* const first = firstWord(layout);
    if (straddles(layout)) {
      std::memcpy(first + sizeof low, &high, sizeof high);
    }
    std::memcpy(first, &low, sizeof low);
  }

  void copyOut(const Field& field, void* value, int size) const;
  void copyIn(const Field& field, const void* value, int size);
  void checkAndSet(const Field& field, U64 value);
  void setFrom64(const Operation& operation, const Field* field, U64 value);

  enum class Member : U8 { set, mask, get, valid, len, offset };
  struct Call;
  Call enter(const Field& field, Member member) const;
  void enter(const Operation& operation) const;
  const Field* fieldWithId(U32 fieldId) const;
  const Field* fieldNamed(std::string_view stem) const;

  U8 slot_;
  const Description* description_;
};

}  // namespace Hardware::MetaInfo
