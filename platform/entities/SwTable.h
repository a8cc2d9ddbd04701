#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace Hardware {

/// Which entry of a chip table or register is meant. Keys are ordered by FAP first.
struct EntryKey {
  Duve::FapId fapId;
  U16 index = 0;
  U8 arrayIndex = 0;
  /// The core, or whichever other copy of the table.
  U8 instance = 0;

  QEL_FIELDS(fapId, index, arrayIndex, instance);
  auto operator<=>(const EntryKey&) const = default;
};

/// An entry's bits as the chip holds them, or a mask of them. Its text is one hexadecimal number.
struct SwTableImage {
  std::vector<U8> bytes;

  static std::optional<SwTableImage> parse(std::string_view text);
  Pelto::String stringValue() const;
  bool operator==(const SwTableImage&) const = default;
};

/// One owner's share of a chip table that several owners write. The platform merges the masked bits of each entry into
/// the chip, and takes them out again when the entry goes. It outlives the agent.
struct SwTable : Qel::Entity {
  QEL_ENTITY(SwTable);
  /// The bits that belong to the owner, by FAP.
  QEL_MAP(Duve::FapId, SwTableImage, entryMask);
  QEL_MAP(EntryKey, SwTableImage, entry);

  void setupSwTableMask(Duve::FapId fapId, const U8* mask, U32 length);
  /// Adds or replaces an entry. The FAP must have its mask, and the image is as long as that.
  void addSwTableEntry(const U8* image, Duve::FapId fapId, U16 index, U8 arrayIndex, U8 instance);
  void delSwTableEntry(const EntryKey& key) { entryDel(key); }
  void delAllSwTableEntries() { entryDelAll(); }
  /// The mask stays.
  void removeEntriesForFap(Duve::FapId fapId);

  std::vector<EntryKey> entryKeysForFap(Duve::FapId fapId) const;
};

}  // namespace Hardware
