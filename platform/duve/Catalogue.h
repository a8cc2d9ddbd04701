#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/duve/AsicBase.h"

namespace AsicUtils {

/// Where an entry lies in a chip. Tables and registers have separate address spaces.
struct SchanAddress {
  U32 schanAddr = 0;
  U32 accType = 0;
  U32 dstBlk = 0;

  auto operator<=>(const SchanAddress&) const = default;
};

/// Which entry of a table or register is meant.
struct Position {
  U8 variant = 0;
  U16 identifier = 0;  ///< The instance, or the port of a per-port register.
  U16 arrayIndex = 0;
  U32 tableEntry = 0;

  auto operator<=>(const Position&) const = default;
};

/// A field as one chip lays it out.
struct FieldInfo {
  Raw1024 decode(std::span<const U8> image) const;
  /// Answers false, and changes nothing, if the value does not fit.
  bool encode(std::span<U8> image, const Raw1024& value) const;

  std::string_view name;          ///< As `stringField` takes it.
  std::string_view hardwareName;  ///< As the data sheet spells it.
  U32 id;
  U16 offset;
  U16 width;
  bool readOnly;
};

/// What the platform knows of one accessor class. Only `create` can fail: a chip that lacks the class has no variants,
/// fields or positions.
class AccessorClass {
 public:
  virtual ~AccessorClass();

  virtual std::string_view name() const = 0;
  virtual bool isTable() const = 0;
  virtual U32 variantCount(Hardware::ChipType chipType) const = 0;

  /// An accessor over an image of its own, as long as the class's widest: zero but for an exact-match entry's tags.
  virtual std::shared_ptr<BcmAsicBase> create(Hardware::ChipType chipType, U8 variant = 0) const = 0;

  /// Fields may overlap.
  virtual std::vector<FieldInfo> fields(Hardware::ChipType chipType) const = 0;
  std::optional<FieldInfo> field(Hardware::ChipType chipType, std::string_view name) const;

  /// Every entry that the chip has, in ascending order.
  virtual std::vector<Position> positions(Hardware::ChipType chipType) const = 0;
  /// Nothing for an entry that the chip does not have.
  virtual std::optional<SchanAddress> address(Hardware::ChipType chipType, const Position& position) const = 0;

  /// Entries are found by their field "key". Classes share a memory, in which tags tell their entries apart.
  virtual bool isExactMatch() const = 0;
  /// Whether the image carries the tags of this exact-match class.
  virtual bool recognises(Hardware::ChipType chipType, std::span<const U8> image) const = 0;
};

/// The accessor classes of the process. A library adds its own when it is loaded, and stays loaded.
class Catalogue {
 public:
  static void add(const AccessorClass& accessorClass);
  /// Null for an unknown name.
  static const AccessorClass* find(std::string_view name);
  /// In the order of their names.
  static std::vector<const AccessorClass*> all();
};

}  // namespace AsicUtils
