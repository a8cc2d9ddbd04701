/*
 * Answers questions about a table or register from its sheet and field list: sizes, counts, SCHAN
 * addresses and the tags of exact-match images. Most queries turn the chip into a slot, check chip
 * and variant through requireSlot(), and index the per-chip data with that slot. address() is the
 * quiet lookup that yields nothing for a bad position. getSchanAddress() first runs the require
 * functions, so that a failure names the condition that was broken, and then calls address().
 * handleBuf() and recognises() work on an image instead.
 */
#include "DuveMivo/registers/Description.h"

#include <algorithm>
#include <ostream>

#include "platform/framework/Assert.h"

namespace Hardware {

Pelto::String toString(const AsicUtils::ChipAndVariant& pair) {
  return Qel::format(" chipType: {} variant: {}", ChipType{pair.chipType}, pair.variant);
}

std::ostream& operator<<(std::ostream& out, const AsicUtils::ChipAndVariant& pair) { return out << toString(pair); }

namespace MetaInfo {
namespace {

constexpr std::string_view chipAndVariant = "(U32, U8)";
// Shared by getSchanAddress() and the require functions beneath it, so a check that fails deep
// inside is still reported under the operation the caller used.
constexpr Operation addressing{"static bool", "getSchanAddress", "(U32, U8, U32&, U32&, U32&, U16, U32, U16)"};

// The value starts at zero because a tag narrower than 8 bits fills only part of it, while callers
// compare the whole byte. They also check the image's length first.
U8 tagIn(const Layout& layout, const U8* buf, U16 len) {
  U8 value = 0;
  Detail::copyBits(&value, sizeof value, buf, len, layout.width, 0, layout.offset);
  return value;
}

}  // namespace

const Qel::TraceHandle accessorTrace("AsicUtilsDuveMivoMetaInfo");

Pelto::String Description::signature(const Operation& operation) const {
  return Qel::format("{} Hardware::{}::{}{}", operation.result, name, operation.name, operation.parameters);
}

void Description::traceCall(const Operation& operation, U32 chipType, U8 variant) const {
  TRACE_TO(accessorTrace, callTraceLevel, "{} chipType: {} variant: {}", signature(operation), chipType, variant);
}

void Description::fail(const Operation& operation, std::string_view expression, std::string_view message,
                       std::source_location where) const {
  Qel::assertionFailedIn(signature(operation), expression, message, where);
}

// A further variant counts where it has an address for the slot: with one for variant1 but none
// for variant2 the answer is 2, and supports() accepts 0 and 1. A sheet that gives variant2 an
// address on a chip must therefore give variant1 one there too.
U32 Description::variantCount(U32 chipType) const {
  const U8 slot = slotOf(chipType);
  return sheet.chips.hasSlot(slot) ? 1 + sheet.variant1.address.hasSlot(slot) + sheet.variant2.address.hasSlot(slot)
                                   : 0;
}

U8 Description::requireSlot(const Operation& operation, U32 chipType, U8 variant) const {
  if (!supports(chipType, variant)) {
    // Asking for variant 1 where only variant 0 exists reports "variant == 0"; a chip without the
    // class, or a number past several variants, reports "0".
    fail(operation, variantCount(chipType) == 1 ? "variant == 0" : "0");
  }
  return slotOf(chipType);
}

// Tracing comes first, so a call that turns out to be fatal has already been traced.
U8 Description::traceAndRequireSlot(const Operation& operation, U32 chipType, U8 variant) const {
  traceCall(operation, chipType, variant);
  return requireSlot(operation, chipType, variant);
}

U16 Description::width(U32 chipType, U8 variant) const {
  return sheet.words[requireSlot({"static U16", "width", chipAndVariant}, chipType, variant)];
}

U32 Description::entries(U32 chipType, U8 variant) const {
  return sheet.entries[requireSlot({"static U32", "entries", chipAndVariant}, chipType, variant)];
}

U32 Description::indexMin(U32 chipType, U8 variant) const {
  // Called for its check alone: the answer is 0 for every supported chip and variant.
  requireSlot({"static U32", "index_min", chipAndVariant}, chipType, variant);
  return 0;
}

U32 Description::arrayElements(U32 chipType, U8 variant) const {
  requireSlot({"static U32", "arrayElements", chipAndVariant}, chipType, variant);
  return sheet.arrayElements;
}

U32 Description::arrayIndexMin(U32 chipType, U8 variant) const {
  requireSlot({"static U32", "arrayIndex_min", chipAndVariant}, chipType, variant);
  return 0;
}

U32 Description::maxIdentifier(U32 chipType, U8 variant) const {
  constexpr Operation operation{"static U32", "maxIdentifier", chipAndVariant};
  requireSlot(operation, chipType, variant);
  if (sheet.perPort != PortBlock::none) {
    fail(operation, "0");
  }
  return 0;
}

U32 Description::addrStride(U32 chipType, U8 variant) const {
  const U8 slot = requireSlot({"static U32", "addrStride", chipAndVariant}, chipType, variant);
  // The condition covers both tests: 0 needs a jericho3 chip and a single array element, and
  // everything else gets 1.
  return jericho3.hasSlot(slot) && sheet.arrayElements == 1 ? 0 : 1;
}

U16 Description::fieldCount(U32 chipType, U8 variant) const {
  const U8 slot = traceAndRequireSlot({"static U16", "fieldCount", chipAndVariant}, chipType, variant);
  return static_cast<U16>(
      std::ranges::count_if(fields, [&](const Field& field) { return field.layout.hasSlot(slot); }));
}

// Checks nothing itself, so callers run requireSlot() first.
U16 Description::instancesOf(U32 chipType) const {
  return sheet.perPort == PortBlock::none ? sheet.route[slotOf(chipType)].count
                                          : portBlockCount(sheet.perPort, chipType);
}

U16 Description::instanceCount(U32 chipType, U8 variant) const {
  traceAndRequireSlot({"static U16", "instanceCount", chipAndVariant}, chipType, variant);
  return instancesOf(chipType);
}

bool Description::hasIdentifier(U32 chipType, U8 variant, U32 identifier) const {
  constexpr Operation operation{"static bool", "hasIdentifier", "(U32, U8, U32)"};
  TRACE_TO(accessorTrace, callTraceLevel, "{} chipType: {} variant: {} identifier: {}", signature(operation), chipType,
           variant, identifier);
  requireSlot(operation, chipType, variant);
  // With two instances and a spare, 0, 1 and 2 pass here, yet address() finds nothing for 2, so
  // getSchanAddress() returns false for it instead of failing.
  return identifier < instancesOf(chipType) + (sheet.spareIdentifier ? 1U : 0U);
}

AsicUtils::EntrySpans Description::entrySpans(U32 chipType, U8 variant) const {
  return {&spans_[traceAndRequireSlot({"static EntrySpans", "entrySpans", chipAndVariant}, chipType, variant)], 1};
}

Raw8192 Description::allFieldsMask(U32 chipType, U8 variant) const {
  const U8 slot = requireSlot({"static Raw8192", "allFieldsMask", chipAndVariant}, chipType, variant);
  Raw8192 mask;
  for (const Field& field : fields) {
    // Fields may overlap, so the result is a union of placements, not a sum of widths. Fields are
    // not filtered by chip here, so one without a placement must have a layout that covers no
    // bits.
    Detail::setBits(mask.data(), mask.size(), field.layout[slot].width, field.layout[slot].offset);
  }
  return mask;
}

std::optional<AsicUtils::SchanAddress> Description::address(U32 chipType, const AsicUtils::Position& position) const {
  const U8 slot = slotOf(chipType);
  // Once supports() has passed, a variant of 1 or 2 is known to have an address on this chip,
  // which the lookups below rely on.
  if (!supports(chipType, position.variant) || position.tableEntry >= sheet.entries[slot] ||
      position.arrayIndex >= sheet.arrayElements) {
    return std::nullopt;
  }
  if (sheet.perPort != PortBlock::none) {
    return portAddress(sheet.perPort, chipType, position.identifier, sheet.address[slot]);
  }
  // For variant 0 this refers to variant2 but is never read, as both selections below then take
  // the sheet's own route and address.
  const Variant& further = position.variant == 1 ? sheet.variant1 : sheet.variant2;
  const Instances& instances = (position.variant == 0 ? sheet.route : further.route)[slot];
  const U32 base = (position.variant == 0 ? sheet.address : further.address)[slot];
  // With one instance and a spare, identifiers 0 and 1 both lead to instance 0. The count is that
  // of the chosen variant's route, whereas hasIdentifier() goes by the route of variant 0.
  const bool namesTheOnlyOne = sheet.spareIdentifier && instances.count == 1 && position.identifier == 1;
  const U16 instance = namesTheOnlyOne ? 0 : position.identifier;
  if (instance >= instances.count) {
    return std::nullopt;
  }
  // Array elements lie one after another, each a full table long: with 1024 entries, arrayIndex 2
  // and tableEntry 5 give base + 2053.
  return AsicUtils::SchanAddress{.schanAddr = base + position.arrayIndex * sheet.entries[slot] + position.tableEntry,
                                 .accType = instances.target[instance].accType,
                                 .dstBlk = instances.target[instance].dstBlk};
}

void Description::requireArrayIndex(U32 chipType, U16 arrayIndex) const {
  if (arrayIndex >= sheet.arrayElements) {
    // Changes only the wording: a one-element table on a jericho2 chip reports "arrayIndex == 0",
    // while a one-element register that is not per port reports "arrayIndex < 1".
    const bool plain =
        sheet.arrayElements == 1 && jericho2.has(chipType) && (isTable || sheet.perPort != PortBlock::none);
    fail(addressing, plain ? "arrayIndex == 0" : Qel::format("arrayIndex < {}", sheet.arrayElements));
  }
}

void Description::requirePort(U32 chipType, const AsicUtils::Position& position) const {
  // Looks up the identifier without the caller's array index, so that a bad index is not mistaken
  // for a missing port.
  const bool exists = address(chipType, {.identifier = position.identifier}).has_value();
  // When port and array index are both wrong, this decides which is reported: the port for clport
  // classes and jericho3 chips, the array index otherwise.
  if (!exists && (sheet.perPort == PortBlock::clport || jericho3.has(chipType))) {
    fail(addressing, "foundCount > 0");
  }
  requireArrayIndex(chipType, position.arrayIndex);
  if (!exists) {
    // Identifier 700 on BCM88690_B0 reports "identifier < 624". On a chip with the bound 1280, the
    // same identifier without a port gets the general message.
    const U16 bound = chipType == BCM88690_B0 || chipType == BCM88480_A0 ? 624 : 1280;
    fail(addressing, position.identifier >= bound ? Qel::format("identifier < {}", bound)
                                                  : R"(false && "Identifier out of range")");
  }
}

void Description::requireEntry(U32 chipType, const AsicUtils::Position& position) const {
  if (const U32 count = sheet.entries[slotOf(chipType)]; position.tableEntry >= count) {
    fail(addressing, isTable ? Qel::format("tableEntry < {}", count) : "tableEntry == 0");
  }
  if (sheet.perPort != PortBlock::none) {
    requirePort(chipType, position);
    return;
  }
  requireArrayIndex(chipType, position.arrayIndex);
  // Per-port classes have returned by now; their identifiers are judged by address lookup, not
  // against an instance count.
  if (!hasIdentifier(chipType, position.variant, position.identifier)) {
    fail(addressing, "hasIdentifier( chipType, variant, identifier )");
  }
}

bool Description::getSchanAddress(U32 chipType, const AsicUtils::Position& position, U32& schanAddr, U32& accType,
                                  U32& dstBlk) const {
  traceCall(addressing, chipType, position.variant);
  // An unsupported chip or variant skips the fatal checks and reaches the false return below,
  // because address() finds nothing for it either.
  if (supports(chipType, position.variant)) {
    requireEntry(chipType, position);
  }
  const auto found = address(chipType, position);
  if (!found) {
    TRACE_TO(accessorTrace, 0, "{} chipType: {} variant: {} failed.", signature(addressing), chipType,
             position.variant);
    return false;
  }
  // The outputs are written only on success; after a false return they hold whatever the caller
  // put there.
  schanAddr = found->schanAddr;
  accType = found->accType;
  dstBlk = found->dstBlk;
  return true;
}

void Description::handleBuf(ChipType chipType, U8* buf, U16 len, bool existing, U8 variant) const {
  constexpr Operation operation{"static void", "handleBuf", "(Hardware::ChipType, U8*, U16, bool, U8)"};
  if (!isExactMatch || !supports(chipType, variant)) {
    return;
  }
  const U8 slot = slotOf(chipType);
  for (const Field& field : fields) {
    const Layout& layout = field.layout[slot];
    if (!layout.isTag) {
      continue;
    }
    // Must precede both branches, since each goes on to touch the image up to the end of the tag.
    if (len < layout.bytes()) {
      fail(operation, Qel::format("len_ >= {}", layout.bytes()));
    }
    if (!existing) {
      Detail::copyBits(buf, len, &layout.tag, sizeof layout.tag, layout.width, layout.offset, 0);
    } else if (tagIn(layout, buf, len) != layout.tag) {
      fail(operation,
           Qel::format("({{ U8 n = 0; getBuf( buf_, len_, (U8 *)&n, sizeof( U8 ), {}, {} ); ( n == {} ); }})",
                       layout.width, layout.offset, layout.tag));
    }
  }
}

bool Description::recognises(ChipType chipType, const U8* buf, U16 len, U8 variant) const {
  TRACE_TO(accessorTrace, callTraceLevel, "{}{}",
           signature({"static bool", Qel::format("is{}", name), "(Hardware::ChipType, const U8*, U16, U8)"}),
           toString({chipType, variant}));
  // Reached with true for a missing variant of a supported chip, and with false for a chip that
  // lacks the class.
  if (!supports(chipType, variant)) {
    return sheet.chips.has(chipType);
  }
  return std::ranges::all_of(fields, [&, slot = slotOf(chipType)](const Field& field) {
    const Layout& layout = field.layout[slot];
    // The length test guards the read, so a short image is a mismatch and not a failure as in
    // handleBuf(). A class without tags accepts any image.
    return !layout.isTag || (len >= layout.bytes() && tagIn(layout, buf, len) == layout.tag);
  });
}

}  // namespace MetaInfo
}  // namespace Hardware
