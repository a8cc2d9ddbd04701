#include "platform/framework/Codec.h"

namespace Qel {

std::vector<String> splitAtCommas(std::string_view text) {
  std::vector<String> parts(1);
  for (const char c : text) {
    c == ',' ? void(parts.emplace_back()) : parts.back().push_back(c);
  }
  return parts;
}

std::vector<String> fieldNames(std::string_view list) {
  std::vector<String> names = splitAtCommas(list);
  for (String& name : names) {
    std::erase(name, ' ');
    if (name.ends_with('_')) {
      name.pop_back();
    }
  }
  return names;
}

}  // namespace Qel
