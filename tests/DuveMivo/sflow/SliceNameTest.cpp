#include "DuveMivo/sflow/SflowFilteredSamplingSmHelpers.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

// The module of a FAP name is the digits between its letters and its slash, as written.
TEST(SliceNameTest, TheModuleOfAFapName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Linecard3/0", "3"}, {"Linecard03/1", "03"}, {"Fabric2/1", "2"}, {"Linecard12/3", "12"},
      {"Line3card4/0", ""}, {"Linecard3", ""},      {"3/0", ""},        {"Linecard3/", ""},
  };
  for (const auto& [name, module] : cases) {
    EXPECT_EQ(fapNameToModuleIdStr(name), module) << name;
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
