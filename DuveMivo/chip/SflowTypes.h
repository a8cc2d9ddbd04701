#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// What sFlow and TX mirroring hand to the read-backs, or get from them.

namespace Hardware::Duve::Mivo {

struct IntfPortCode {
  Vorin::IntfId intfId;
  /// The statistical-sample code that the interface's packets carry; 0 if it is not sampled.
  U8 portCode = 0;

  QEL_FIELDS(intfId, portCode);
  explicit operator bool() const { return *this != IntfPortCode(); }
  auto operator<=>(const IntfPortCode&) const = default;
};

/// The pairs of a report, by interface and then by code. An interface may have several codes.
struct IntfPortCodeList {
  std::map<IntfPortCode, bool> intfPortCode;

  void intfPortCodeIs(const IntfPortCode& code, bool value) { intfPortCode[code] = value; }
  bool intfPortCodeDel(const IntfPortCode& code) {
    const auto removed = intfPortCode.extract(code);
    return removed && removed.mapped();
  }
  void intfPortCodeDelAll() { intfPortCode.clear(); }

  QEL_FIELDS(intfPortCode);
  bool operator==(const IntfPortCodeList&) const = default;
};

/// Where the IRE contexts of a FAP's egress-queue interfaces begin.
struct IreIntfBaseAddrInfo {
  U16 interfaceEgqPri0BaseAddr = 0;
  U16 interfaceEgqPri1BaseAddr = 0;

  QEL_FIELDS(interfaceEgqPri0BaseAddr, interfaceEgqPri1BaseAddr);
  explicit operator bool() const { return *this != IreIntfBaseAddrInfo(); }
  bool operator==(const IreIntfBaseAddrInfo&) const = default;
};

/// What it takes to find a mirrored interface's entry in the IRE context map: a base address plus a channel.
struct IreCtxtMapInfo : Qel::Entity {
  QEL_ENTITY(IreCtxtMapInfo);
  QEL_MAP(Vorin::IntfId, U32, mirrChannelMap);
  QEL_MAP(FapId, IreIntfBaseAddrInfo, intfBaseAddrMap);
};

}  // namespace Hardware::Duve::Mivo
