/*
 * Compile-time predicates over a register description, false at the first violation: field stems
 * must spell their hardware names, fields must fit the register on chips that the sheet covers,
 * and each covered chip needs an address, a size, an entry count and a way to reach it.
 */
#pragma once

#include "DuveMivo/registers/Description.h"

// What the compiler can check of a description. It does so once, where the classes enter the catalogue.

namespace Hardware::MetaInfo {

constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `stem` is `hardwareName` in camel case.
constexpr bool isStemOf(std::string_view stem, std::string_view hardwareName, bool capital) {
  for (const char c : hardwareName) {
    if (c != '_') {
      // RX_MAX_SIZE matches rxMaxSize: an underscore consumes nothing from the stem and makes the
      // next letter keep its capital.
      if (!stem.starts_with(capital ? c : lowerCase(c))) {
        return false;
      }
      stem.remove_prefix(1);
    }
    capital = c == '_';
  }
  return stem.empty();
}

constexpr bool stemsFollowHardwareNames(const Description& description) {
  for (const Field& field : description.fields) {
    if (!isStemOf(field.stem, field.hardwareName, false) || !isStemOf(field.capitalStem, field.hardwareName, true)) {
      return false;
    }
  }
  return true;
}

constexpr bool fieldsLieInsideTheImage(const Description& description) {
  for (const Field& field : description.fields) {
    for (U32 slot = 0; slot < knownChips.size(); ++slot) {
      // A word is 4 bytes, so a two-word register takes fields of up to 8. A placement on a chip
      // outside the sheet fails before its word count is read.
      if (field.layout.hasSlot(slot) &&
          (!description.sheet.chips.hasSlot(slot) || field.layout[slot].bytes() > 4 * description.sheet.words[slot])) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool coversItsChips(const Sheet& sheet) {
  for (U32 slot = 0; slot < knownChips.size(); ++slot) {
    // Registers addressed by port need no route.
    const bool reachable =
        sheet.address.hasSlot(slot) && (sheet.route.hasSlot(slot) || sheet.perPort != PortBlock::none);
    if (sheet.chips.hasSlot(slot) && !(reachable && sheet.words.hasSlot(slot) && sheet.entries.hasSlot(slot))) {
      return false;
    }
  }
  return true;
}

}  // namespace Hardware::MetaInfo
