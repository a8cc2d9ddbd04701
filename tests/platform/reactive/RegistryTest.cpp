/*
 * Checks that a registry key made from two entities and two paths is found for as long as at least
 * one anchor made from the same four parts lives, and that looking up any other key is fatal.
 */
#include "platform/reactive/Registry.h"
#include "tests/support/Fixtures.h"

namespace Oyx {
namespace {

using RegistryTest = ProcessTest;

TEST_F(RegistryTest, AKeyIsThereWhileAnAnchorHoldsIt) {
  const auto entity = std::make_shared<int>(0);
  const auto other = std::make_shared<int>(0);
  const RegistryKey key = RegistryKey::make(entity, "a[].b", entity, "a[].c[]");
  auto first = RegistryAnchor::make(entity, "a[].b", entity, "a[].c[]");
  auto second = RegistryAnchor::make(entity, "a[].b", entity, "a[].c[]");
  GlobalState::get().checkRegistry(key);
  // The second anchor still holds the key.
  first.reset();
  GlobalState::get().checkRegistry(key);

  EXPECT_DEATH(GlobalState::get().checkRegistry(RegistryKey::make(other, "a[].b", entity, "a[].c[]")),
               "nothing keeps a\\[\\].b up to date for a\\[\\].c\\[\\]");
  second.reset();
  EXPECT_DEATH(GlobalState::get().checkRegistry(key), "nothing keeps");
}

}  // namespace
}  // namespace Oyx
