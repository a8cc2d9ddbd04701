#pragma once

#include <span>

#include "platform/duve/Bits.h"
#include "platform/duve/ChipType.h"

namespace AsicUtils {

struct ChipAndVariant {
  U8 chipType;
  U8 variant;
};

struct EntrySpan {
  U32 first;
  U32 count;
};

/// The ranges of a table's valid entries.
using EntrySpans = std::span<const EntrySpan>;

/// A view of one table entry or register image, which somebody else owns, as one chip lays it out. An operation that a
/// class does not offer is fatal.
class AsicBase {
 public:
  AsicBase(U8 chipType, U8* buf, U32 len, U8 variant);
  virtual ~AsicBase();

  Hardware::ChipType chipType() const { return chipType_; }
  U8 variant() const { return variant_; }
  std::span<U8> image() const { return {buf_, len_}; }
  void attachBuf(U8* buf, U32 len);

  virtual void setField64(U32 fieldId, U64 value) = 0;
  /// `word` selects the 64-bit word of a field that is wider than that.
  virtual U64 stringField(const Pelto::String& fieldName, U16 word = 0) const = 0;
  virtual void stringFieldIs(const Pelto::String& fieldName, const U64& value) = 0;
  virtual U16 fieldWidth(U32 fieldId) const = 0;
  virtual U16 fieldOffset(U32 fieldId) const = 0;
  virtual bool isFieldValid(U32 fieldId) const = 0;

  /// In 32-bit words.
  virtual U16 width() const = 0;
  virtual U32 entries() const;
  virtual U32 maxIdentifier() const;
  virtual U16 fieldCount() const = 0;
  virtual bool isTable() const = 0;
  virtual Raw8192 allFieldsMask() const = 0;
  virtual S32 sdkDefinedId() const;
  virtual U16 instanceCount() const = 0;
  virtual bool hasInstance(U32 instance) const;
  virtual bool hasIdentifier(U32 identifier) const = 0;
  virtual U32 arrayElements() const = 0;
  virtual U32 tableVariantCount() const;
  virtual EntrySpans entrySpans() const;
  virtual bool compareTo(const void* image, U16 len) const;

 protected:
  U8* buf_ = nullptr;
  U16 len_ = 0;

 private:
  Hardware::ChipType chipType_;
  U8 variant_;
};

/// An image that is reached over the S-channel.
class BcmAsicBase : public AsicBase {
 public:
  using AsicBase::AsicBase;

  /// `identifier` is the instance (the core), or the port of a per-port register. Writes nothing if it answers false.
  virtual bool getSchanAddress(U32& schanAddr, U32& accType, U32& dstBlk, U16 identifier, U32 tableEntry = 0,
                               U16 arrayIndex = 0) const = 0;
  virtual bool hasMultipleMem() const;
  virtual U32 groupId(U32) const;
  virtual U32 numGroups() const;
  virtual bool groupInfo(U32, U32&, U32&, U8&) const;
  virtual bool memInfo(U32, U32, U32&, U32&, U32&, U32&, U32&) const;
};

}  // namespace AsicUtils
