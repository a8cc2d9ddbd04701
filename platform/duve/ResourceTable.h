#pragma once

#include <array>
#include <set>

#include "platform/duve/Fapmask.h"
#include "platform/framework/Entity.h"

// The chip resource manager's ordered tables: entries that clients of several processes place through one manager,
// which chooses each entry's outlif. Entries outlive the process that placed them.

namespace Asic {

/// The states of an entry.
struct SwTableBase {
  static constexpr U8 pending() { return 1; }
  static constexpr U8 failure() { return 2; }
  static constexpr U8 success() { return 3; }
};

}  // namespace Asic

namespace Hardware::RavaRare {

/// An entry within one application's part of a table: its kind and its client's request id. All zeros is none.
struct ErrmResourceKey {
  U32 kind = 0;
  U64 requestId = 0;

  QEL_FIELDS(kind, requestId);
  auto operator<=>(const ErrmResourceKey&) const = default;
  static bool isEq(const ErrmResourceKey& left, const ErrmResourceKey& right) { return left == right; }
};
using ErrmResourceTableEntryKey = ErrmResourceKey;

/// What a client asks of an entry: the FAPs it is for and its content.
struct ErrmResourceTableClientData {
  SchanAccel::Fapmask fapMask;
  std::array<U8, 36> content{};
  U32 count = 1;

  /// The content as an entry holds it.
  Pelto::String contentText() const;
};

/// An entry by application and key.
struct ResourceEntryKey {
  Pelto::String app;
  U32 kind = 0;
  U64 requestId = 0;

  QEL_FIELDS(app, kind, requestId);
  auto operator<=>(const ResourceEntryKey&) const = default;
};

/// One entry as the manager keeps it. The manager sets the state and the outlif of a pending entry, then raises
/// `version`; its client acknowledges each version it has taken.
struct ResourceEntry : Qel::Entity {
  QEL_ENTITY(ResourceEntry);
  QEL_ATTR(SchanAccel::Fapmask, fapMask);
  /// Hexadecimal, two digits a byte.
  QEL_ATTR(Pelto::String, content);
  QEL_ATTR(U8, entryState, Asic::SwTableBase::pending());
  QEL_ATTR(U32, outlif);
  QEL_ATTR(U32, version);
  QEL_ATTR(U32, ackedVersion);
};

/// The entries of one ordered table, of every application.
struct OrderedTable : Qel::Entity {
  QEL_ENTITY(OrderedTable);
  QEL_ENTITIES(ResourceEntryKey, ResourceEntry, entry);
};

using ResourceHandle = Pelto::Ptr<const ResourceEntry>;

class ErrmResourceTableResourceTableInterface;

}  // namespace Hardware::RavaRare

namespace Asic {

/// A process's view of one ordered table of the manager.
class OrderedTableInterface : public Pelto::Node {
 public:
  /// The table of that name in the switch's database.
  static Pelto::Ptr<OrderedTableInterface> get(const Pelto::String& name, const Pelto::String& table = "Default");

  explicit OrderedTableInterface(Pelto::Ptr<Hardware::RavaRare::OrderedTable> table) : table_(std::move(table)) {}

  const Pelto::Ptr<Hardware::RavaRare::OrderedTable>& table() const { return table_; }
  /// This process has placed again what it means to keep: the entries that an earlier process placed and this one
  /// has not are released.
  void reconcileComplete();
  void claimed(const Hardware::RavaRare::ResourceEntryKey& key) { claimed_.insert(key); }

 private:
  const Pelto::Ptr<Hardware::RavaRare::OrderedTable> table_;
  std::set<Hardware::RavaRare::ResourceEntryKey> claimed_;
};

}  // namespace Asic

namespace Hardware::RavaRare {

/// One client of one application of a table.
class ClientInstance : public Pelto::Node {
 public:
  ClientInstance(Pelto::Ptr<Asic::OrderedTableInterface> table, Pelto::String app)
      : table_(std::move(table)), app_(std::move(app)) {}

  /// Places the entry anew; the manager answers through the handle's `version`.
  ResourceHandle request(const ErrmResourceTableEntryKey& key, const ErrmResourceTableClientData& data,
                         const void* dependency);
  void ackUpdate(const ResourceHandle& handle, U32 version, const void* dependency);
  void release(const ResourceHandle& handle, const void* dependency);

 private:
  const Pelto::Ptr<Asic::OrderedTableInterface> table_;
  const Pelto::String app_;
};

/// One application's part of a table.
class ErrmResourceTableResourceTableInterface : public Pelto::Node {
 public:
  ErrmResourceTableResourceTableInterface(Pelto::Ptr<Asic::OrderedTableInterface> table, Pelto::String app)
      : table_(std::move(table)), app_(std::move(app)) {}

  Pelto::Ptr<ClientInstance> makeClientInstance() const { return std::make_shared<ClientInstance>(table_, app_); }

 private:
  const Pelto::Ptr<Asic::OrderedTableInterface> table_;
  const Pelto::String app_;
};

Pelto::Ptr<ErrmResourceTableResourceTableInterface> errmResourceTableResourceTableInterfaceFactory(
    Pelto::Ptr<Asic::OrderedTableInterface> table, const Pelto::String& app, bool shared, const void* helper);

}  // namespace Hardware::RavaRare
