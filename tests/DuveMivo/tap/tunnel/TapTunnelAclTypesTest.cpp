/*
 * Pins down the strict ordering of the tunnel ACL keys and of the interface records built on them,
 * by comparing hand-ordered samples through operator<.
 */
#include <gtest/gtest.h>

#include "DuveMivo/tap/tunnel/TapTunnelAclTypes.h"

namespace Hardware::Duve::Mivo {
namespace {

// The parse result is dereferenced unchecked, so the text must be a valid address literal.
Vorin::IpGenAddr address(const char* text) { return *Vorin::IpGenAddr::parse(text); }

TapGreTunnelAclKey key(const char* dst, const char* src, U32 protocol = TapGreTunnelAclKey::protocolNull) {
  return {address(dst), address(src), protocol};
}

// The order of the records is the order in which their entries are asked for, and the map finds records by it: it
// must tell every two keys apart.
TEST(TapGreTunnelAclKey, SpecifiedAddressesComeFirstAndWildcardsSortByFamily) {
  // Without a protocol the key holds 0xFFFFFFFF, so it follows 0x0800 and 0x6558 for the same
  // addresses.
  const std::vector<TapGreTunnelAclKey> ascending{
      key("10.0.0.1", "2.2.2.2", 0x0800),
      key("10.0.0.1", "2.2.2.2", 0x6558),
      key("10.0.0.1", "2.2.2.2"),
      key("10.0.0.1", "0.0.0.0"),
      key("10.0.0.2", "1.1.1.1"),
      TapGreTunnelAclKey{},
      key("0.0.0.0", "1.1.1.1"),
      key("0.0.0.0", "2.2.2.2"),
      key("::", "1.1.1.1"),
      key("::", "2.2.2.2"),
  };
  // Comparing both ways round, and each key with itself, also proves that no key is less than
  // itself.
  for (std::size_t a = 0; a < ascending.size(); ++a) {
    for (std::size_t b = 0; b < ascending.size(); ++b) {
      EXPECT_EQ(ascending[a] < ascending[b], a < b) << a << " against " << b;
    }
  }
}

TEST(TapIntfInfoKey, OrdersByTunnelThenInterfaceThenTcam) {
  const Vorin::IntfId ethernet1("Ethernet1");
  const Vorin::IntfId ethernet2("Ethernet2");
  // The larger interface and TCAM id show that the tunnel key alone decides against `second`.
  const TapIntfInfoKey first{key("10.0.0.1", "0.0.0.0"), ethernet2, SystemTcamId(200)};
  const TapIntfInfoKey second{key("0.0.0.0", "0.0.0.0"), ethernet1, SystemTcamId(100)};
  EXPECT_LT(first, second);
  EXPECT_LT((TapIntfInfoKey{first.greKey, ethernet1, SystemTcamId(200)}), first);
  EXPECT_LT((TapIntfInfoKey{first.greKey, ethernet2, SystemTcamId(100)}), first);
  EXPECT_EQ(TapIntfInfoKey{}.tcamId, SystemTcamId(2048));
  EXPECT_EQ(TapIntfInfoKey{}.greKey.protocol, 0xFFFFFFFFU);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
