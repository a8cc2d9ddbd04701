/*
 * Reads and writes the fields of one register or table entry in a raw buffer, with the bit layout
 * that the chip type selects. Access by field goes through enter(), which traces the call and
 * pairs the field with its layout; the Call then checks that the field exists and the buffer is
 * long enough before bits are copied. Access by id or name first looks the field up in the
 * description and then takes the same path. Questions about the whole entry go to the description,
 * or to the base class where the description does not answer for that kind.
 */
#include "DuveMivo/registers/Accessor.h"

#include <algorithm>

#include "platform/framework/Assert.h"

namespace Hardware::MetaInfo {
namespace {

// Up to 64 bits the name begins with U, above that with Raw. The number in it is the size from
// valueBits(), not the bit count passed in.
Pelto::String valueTypeName(int bits) { return Qel::format("{}{}", bits > 64 ? "Raw" : "U", valueBits(bits)); }

/// A field that is as wide as an integer type takes any value, and keeps its low bits.
bool cutsValue(const Layout& layout) { return layout.width == valueBits(layout.width); }

}  // namespace

/// A call of one of a field's six members. Its name is spelt out only for a trace or a failure.
struct Accessor::Call {
  // The type of get follows the field's widest size, not the width in this chip's layout, so it
  // reads the same on each chip. Setting and masking fall to the default.
  Pelto::String result() const {
    switch (member) {
      case Member::get: return valueTypeName(field.widest);
      case Member::valid: return "bool";
      case Member::len:
      case Member::offset: return "U16";
      default: return "void";
    }
  }

  Pelto::String nameAndParameters() const {
    switch (member) {
      case Member::set:
        // A setter takes its value by reference once the widest size passes 32 bits: 32 is named
        // by value, 33 by const reference.
        return field.widest > 32 ? Qel::format("{}Is(const {}&)", field.stem, valueTypeName(field.widest))
                                 : Qel::format("{}Is({})", field.stem, valueTypeName(field.widest));
      case Member::mask: return Qel::format("{}Mask()", field.stem);
      case Member::valid: return Qel::format("is{}Valid() const", field.capitalStem);
      case Member::len: return Qel::format("{}Len() const", field.stem);
      case Member::offset: return Qel::format("{}Offset() const", field.stem);
      default: return Qel::format("{}() const", field.stem);
    }
  }

  // The default for `where` is evaluated at the call, so the failure names the check that found it
  // and not this function.
  [[noreturn]] void fail(std::string_view expression, std::string_view message = {},
                         std::source_location where = std::source_location::current()) const {
    accessor.description_->fail({result(), nameAndParameters()}, expression, message, where);
  }

  // A width of 0 marks a field that this chip's layout lacks.
  void requireField() const {
    if (layout.width == 0) {
      fail("0");
    }
  }

  void requireBits() const {
    requireField();
    if (accessor.len_ < layout.bytes()) {
      fail(Qel::format("len_ >= {}", layout.bytes()));
    }
  }

  const Accessor& accessor;
  const Field& field;
  const Layout& layout;
  Member member;
};

// The slot depends on the chip type alone, and each later field access picks its layout by it. The
// variant matters to the description's answers, so the pair of both is checked before the buffer
// is handed on.
Accessor::Accessor(const Description& description, ChipType chipType, U8* buf, U16 len, bool existing, U8 variant)
    : BcmAsicBase(chipType, buf, len, variant), slot_(slotOf(chipType)), description_(&description) {
  QEL_ASSERT_AS(description.supports(chipType, variant), "0",
                toString({chipType, variant}) << " not in metainfo for " << description.name << "!");
  TRACE_TO(accessorTrace, callTraceLevel, "{}{}", description.name, toString({chipType, variant}));
  description.handleBuf(chipType, buf, len, existing, variant);
}

void Accessor::enter(const Operation& operation) const { description_->traceCall(operation, chipType(), variant()); }

Accessor::Call Accessor::enter(const Field& field, Member member) const {
  // The call keeps references to the accessor, the field and its layout, so it must not outlive
  // them. Its names are formatted only when the trace is on, which keeps plain field access free
  // of string work.
  const Call call{*this, field, field.layout[slot_], member};
  if (accessorTrace.enabled(callTraceLevel)) {
    enter({call.result(), call.nameAndParameters()});
  }
  return call;
}

void Accessor::copyOut(const Field& field, void* value, int size) const {
  const Call call = enter(field, Member::get);
  call.requireBits();
  // The field moves from its place in the buffer down to bit 0 of the value: with width 5 and
  // offset 12, buffer bits 12 to 16 become value bits 0 to 4.
  Detail::copyBits(value, size, buf_, len_, call.layout.width, 0, call.layout.offset);
}

void Accessor::copyIn(const Field& field, const void* value, int size) {
  const Call call = enter(field, Member::set);
  call.requireBits();
  // The way back from copyOut(), with no range check: bits of the value above the field's width
  // are not copied.
  Detail::copyBits(buf_, len_, value, size, call.layout.width, call.layout.offset, 0);
}

void Accessor::checkAndSet(const Field& field, U64 value) {
  const Call call = enter(field, Member::set);
  call.requireBits();
  // A field of width 5 takes at most 0x1f, so 0x20 fails. One of width 32 is as wide as its type
  // and takes 0x100000005 as 5.
  if (value > call.layout.max() && !cutsValue(call.layout)) {
    call.fail(Qel::format("value <= {:#x}", call.layout.max()));
  }
  Detail::copyBits(buf_, len_, &value, sizeof value, call.layout.width, call.layout.offset, 0);
}

void Accessor::maskField(const Field& field) {
  const Call call = enter(field, Member::mask);
  call.requireBits();
  Detail::setBits(buf_, len_, call.layout.width, call.layout.offset);
}

// The one question by field that an absent field may be asked; the other members fail on it.
bool Accessor::isValid(const Field& field) const { return enter(field, Member::valid).layout.width != 0; }

U16 Accessor::lenOf(const Field& field) const {
  const Call call = enter(field, Member::len);
  if (call.layout.width == 0) {
    call.fail("0", Qel::format("{} does not have field {}", toString({chipType(), variant()}), field.hardwareName));
  }
  return call.layout.width;
}

U16 Accessor::offsetOf(const Field& field) const {
  const Call call = enter(field, Member::offset);
  // Absence is judged by the width, since 0 is a proper offset.
  call.requireField();
  return call.layout.offset;
}

const Field& Accessor::memberOf(std::span<const Field> family, U32 index, std::string_view helper) const {
  QEL_ASSERT_AS(index < family.size(), "0", "Array index " << index << " out of range for " << helper);
  return family[index];
}

void Accessor::copyAllFields(void* result) const {
  const int words = description_->widestWords;
  const Pelto::String type = valueTypeName(32 * words);  // Short enough not to allocate.
  const Operation operation{type, "getAllFields", "() const"};
  enter(operation);
  // The buffer must cover the widest layout, even if this chip's entry is shorter: 3 words need 12
  // bytes. The result needs the same room.
  if (len_ < 4 * words) {
    description_->fail(operation, Qel::format("len_ >= {}", 4 * words));
  }
  // The mask is that of this chip and variant. It is a temporary that lives until the end of this
  // statement, so its data must not be kept.
  maskBuf(buf_, words, result, words, allFieldsMask().data(), words);
}

// Null means that the description has no such id. A field found here may still be absent on this
// chip, which isValid() tells.
const Field* Accessor::fieldWithId(U32 fieldId) const {
  const auto found = std::ranges::find(description_->fields, fieldId, &Field::id);
  return found == description_->fields.end() ? nullptr : &*found;
}

const Field* Accessor::fieldNamed(std::string_view stem) const {
  const auto found = std::ranges::find(description_->fields, stem, &Field::stem);
  return found == description_->fields.end() ? nullptr : &*found;
}

/// Hands the setter what its parameter's type would keep of the value.
void Accessor::setFrom64(const Operation& operation, const Field* field, U64 value) {
  // A null field from a failed lookup ends here too, so setField64() can pass its result on
  // unchecked.
  if (!field || field->readOnly || field->isRaw()) {
    description_->fail(operation, "false");
  }
  // With a widest size of 32 the shift leaves 0xffffffff, and 0x100000003 reaches the setter as 3.
  // Raw fields are refused above because their size would make the shift count negative.
  setField(*field, value & (~U64{0} >> (64 - valueBits(field->widest))));
}

void Accessor::setField64(U32 fieldId, U64 value) {
  constexpr Operation operation{"virtual void", "setField64", "(U32, U64)"};
  enter(operation);
  setFrom64(operation, fieldWithId(fieldId), value);
}

void Accessor::stringFieldIs(const Pelto::String& fieldName, const U64& value) {
  constexpr Operation operation{"virtual void", "stringFieldIs", "(const String&, const U64&)"};
  enter(operation);
  const Field* field = fieldNamed(fieldName);
  // Checked ahead of setFrom64() for the sake of the clearer message; a raw field passes here and
  // fails there.
  if (!field || field->readOnly) {
    description_->fail(operation, "false", "fieldName not found or is const.");
  }
  setFrom64(operation, field, value);
}

U64 Accessor::stringField(const Pelto::String& fieldName, U16 word) const {
  constexpr Operation operation{"virtual U64", "stringField", "(const String&, U16) const"};
  enter(operation);
  const Field* field = fieldNamed(fieldName);
  if (!field) {
    description_->fail(operation, "false", "fieldName not found.");
  }
  // A field that is not raw fits the result whole, and `word` is then ignored.
  if (!field->isRaw()) {
    return getField<U64>(*field);
  }
  const auto value = getField<Raw1024>(*field);
  // Words count from the low end, 64 bits each: a field of 128 bits has words 0 and 1, and word 1
  // returns bits 64 to 127.
  if (const int words = valueBits(field->widest) / 64; word >= words) {
    description_->fail(operation, Qel::format("index < {}", words));
  }
  return value.bits(64 * word, 64);
}

bool Accessor::isFieldValid(U32 fieldId) const {
  enter({"virtual bool", "isFieldValid", "(U32) const"});
  const Field* field = fieldWithId(fieldId);
  return field && isValid(*field);
}

U16 Accessor::fieldWidth(U32 fieldId) const {
  enter({"virtual U16", "fieldWidth", "(U32) const"});
  // An unknown id and a field absent on this chip both give 0, where lenOf() would fail. The test
  // also makes sure that the lookup is not null when it is dereferenced.
  return isFieldValid(fieldId) ? lenOf(*fieldWithId(fieldId)) : 0;
}

U16 Accessor::fieldOffset(U32 fieldId) const {
  constexpr Operation operation{"virtual U16", "fieldOffset", "(U32) const"};
  enter(operation);
  const Field* field = fieldWithId(fieldId);
  // No value could stand for a missing field here, so unlike fieldWidth() this fails for an
  // unknown id, and offsetOf() for an absent field.
  if (!field) {
    description_->fail(operation, "false");
  }
  return offsetOf(*field);
}

bool Accessor::isTable() const { return description_->isTable; }
U16 Accessor::width() const { return description_->width(chipType(), variant()); }
U16 Accessor::fieldCount() const { return description_->fieldCount(chipType(), variant()); }
Raw8192 Accessor::allFieldsMask() const { return description_->allFieldsMask(chipType(), variant()); }
U16 Accessor::instanceCount() const { return description_->instanceCount(chipType(), variant()); }
U32 Accessor::arrayElements() const { return description_->arrayElements(chipType(), variant()); }

bool Accessor::hasIdentifier(U32 identifier) const {
  return description_->hasIdentifier(chipType(), variant(), identifier);
}

// The description counts entries, variants and spans for tables only; a register takes the base
// class's answer.
U32 Accessor::entries() const { return isTable() ? description_->entries(chipType(), variant()) : AsicBase::entries(); }

// The other way round from entries(): here the description answers for registers, and the base
// class for tables.
U32 Accessor::maxIdentifier() const {
  return isTable() ? AsicBase::maxIdentifier() : description_->maxIdentifier(chipType(), variant());
}

U32 Accessor::tableVariantCount() const {
  return isTable() ? description_->variantCount(chipType()) : AsicBase::tableVariantCount();
}

AsicUtils::EntrySpans Accessor::entrySpans() const {
  return isTable() ? description_->entrySpans(chipType(), variant()) : AsicBase::entrySpans();
}

bool Accessor::getSchanAddress(U32& schanAddr, U32& accType, U32& dstBlk, U16 identifier, U32 tableEntry,
                               U16 arrayIndex) const {
  // The array index goes before the table entry here, the reverse of the parameter list.
  return description_->getSchanAddress(chipType(), {variant(), identifier, arrayIndex, tableEntry}, schanAddr, accType,
                                       dstBlk);
}

}  // namespace Hardware::MetaInfo
