/*
 * Reads and writes single fields of an entry image, and keeps the process-wide index through which
 * accessor classes are found by name. Registration and both kinds of lookup go through one map,
 * whose sorting gives the listing its order.
 */
#include "platform/duve/Catalogue.h"

#include <map>

#include "platform/framework/Assert.h"

namespace AsicUtils {
namespace {

auto& classes() {
  // Built on first use, so a class can be added during static initialisation, whatever the order.
  // It holds views and plain pointers: the class and the text of its name must outlive it.
  static std::map<std::string_view, const AccessorClass*> byName;
  return byName;
}

}  // namespace

Raw1024 FieldInfo::decode(std::span<const U8> image) const {
  Raw1024 value;
  Detail::copyBits(value.data(), value.size(), image.data(), static_cast<int>(image.size()), width, 0, offset);
  return value;
}

bool FieldInfo::encode(std::span<U8> image, const Raw1024& value) const {
  Raw1024 kept;
  Detail::copyBits(kept.data(), kept.size(), value.data(), value.size(), width, 0, 0);
  // A difference means that set bits lie above the field's width: 9 in a 3-bit field is kept as 1
  // and refused.
  if (kept != value) {
    return false;
  }
  Detail::copyBits(image.data(), static_cast<int>(image.size()), value.data(), value.size(), width, offset, 0);
  return true;
}

AccessorClass::~AccessorClass() = default;

std::optional<FieldInfo> AccessorClass::field(Hardware::ChipType chipType, std::string_view name) const {
  for (const FieldInfo& candidate : fields(chipType)) {
    if (candidate.name == name) {
      return candidate;
    }
  }
  return std::nullopt;
}

void Catalogue::add(const AccessorClass& accessorClass) {
  const bool isNew = classes().emplace(accessorClass.name(), &accessorClass).second;
  QEL_ASSERT(isNew, "two accessor classes are named " << accessorClass.name());
}

const AccessorClass* Catalogue::find(std::string_view name) {
  const auto found = classes().find(name);
  return found == classes().end() ? nullptr : found->second;
}

std::vector<const AccessorClass*> Catalogue::all() {
  std::vector<const AccessorClass*> result;
  for (const auto& [name, accessorClass] : classes()) {
    result.push_back(accessorClass);
  }
  return result;
}

}  // namespace AsicUtils
