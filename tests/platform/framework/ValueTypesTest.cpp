/*
 * Checks the small value types at the edges of their ranges: interface names, IP addresses of both
 * families, bounded integers and the number pool. Refused input shows as an exception, an empty
 * optional or no effect, depending on the type.
 */
#include "platform/framework/Address.h"
#include "platform/framework/Bitmap.h"
#include "platform/framework/Bounded.h"
#include "tests/support/Fixtures.h"

namespace {

using Vorin::IntfId;

TEST(IntfId, KeepsItsNameAndOrdersByNumber) {
  std::optional<IntfId> previous;
  // The names stand in ascending order, since each is compared with the one before: 2 comes before
  // 10 by number, and a subinterface before the lanes of the same port. An empty optional is less
  // than any value, so the first comparison holds too.
  for (const char* name : {"", "Ethernet0", "Ethernet2", "Ethernet2.100", "Ethernet2/1", "Ethernet2/1/4", "Ethernet10",
                           "Port-Channel1", "Port-Channel65535", "Cpu", "Tunnel7"}) {
    const IntfId intf(name);
    EXPECT_EQ(intf.stringValue(), name);
    EXPECT_LT(previous, intf);
    previous = intf;
  }
  for (const char* name : {"Ethernet", "ethernet1", "Ethernet01", "Ethernet/1", "Ethernet1/", "Ethernet1/2/3/4",
                           "Ethernet1 ", "Ethernet-1", "Ethernet131071", "analysers"}) {
    EXPECT_THROW(IntfId{name}, Qel::RangeException) << name;
  }
}

TEST(IntfId, ASubInterfaceIsNotOfItsParentsKind) {
  const IntfId sub("Port-Channel5.10");
  EXPECT_FALSE(Vorin::PortChannelIntfId::isPortChannelIntfId(sub));
  EXPECT_TRUE(Vorin::PortChannelIntfId::isPortChannelIntfId(Vorin::SubIntfId::parentIntfId(sub)));
  // The number is that of the parent, 5, not the 10 after the dot.
  EXPECT_EQ(sub.number(), 5U);
}

TEST(IpGenAddr, HoldsEitherFamily) {
  EXPECT_EQ(Vorin::IpGenAddr::parse("10.1.2.3")->v4Addr(), 0x0A010203U);
  EXPECT_EQ(Vorin::IpGenAddr::parse("2001:DB8:0::1")->stringValue(), "2001:db8::1");
  EXPECT_NE(Vorin::IpGenAddr::parse("0.0.0.0"), Vorin::IpGenAddr::parse("::"));
  EXPECT_EQ(Vorin::IpGenAddr::parse("10.1.2"), std::nullopt);
}

TEST(Bounded, ChecksTheValueBeforeItIsNarrowed) {
  using Vlan = Qel::Bounded<U16, 1, 4094>;
  EXPECT_EQ(Vlan(4094).value(), 4094);
  // 65541 would become 5 if it were cut to sixteen bits first, and 5 is in range, so the check has
  // to see the wide value.
  for (const S64 value : {0, 4095, -1, 65536 + 5}) {
    EXPECT_THROW(Vlan{value}, Qel::RangeException) << value;
  }
}

TEST(NumAllocator, HandsOutTheLowestFreeNumberUntilNoneIsLeft) {
  Ruk::NumAllocator pool(5, 10'004);
  EXPECT_TRUE(pool.reserve(6));
  EXPECT_FALSE(pool.reserve(6));
  EXPECT_EQ(pool.alloc(), 5U);
  for (U32 expected = 7; expected <= 10'004; ++expected) {
    ASSERT_EQ(pool.alloc(), expected);
  }
  // 4 and 10005 lie outside the pool and are ignored, and 70 counts once although it is freed
  // twice. That leaves two free numbers, handed out lowest first and not in the order of freeing.
  for (const U32 number : {9'000, 4, 70, 10'005, 70}) {
    pool.free(number);
  }
  EXPECT_EQ(pool.freeCount(), 2U);
  EXPECT_EQ(pool.alloc(), 70U);
  EXPECT_EQ(pool.alloc(), 9'000U);
  EXPECT_EQ(pool.alloc(), std::nullopt);
}

}  // namespace
