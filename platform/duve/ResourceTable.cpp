/*
 * Places, acknowledges and releases entries in a table shared through the database. Each request
 * is also noted as claimed in the process's table interface, and `reconcileComplete` later deletes
 * what was not claimed there.
 */
#include "platform/duve/ResourceTable.h"

#include "platform/framework/Reflection.h"
#include "platform/statedb/Database.h"

namespace Hardware::RavaRare {

QEL_DEFINE(ResourceEntry);
QEL_DEFINE(OrderedTable);

Pelto::String ErrmResourceTableClientData::contentText() const {
  Pelto::String text;
  // Two digits with a leading zero keep the text at a fixed 72 characters for 36 bytes: 10 becomes
  // "0a".
  for (const U8 byte : content) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

ResourceHandle ClientInstance::request(const ErrmResourceTableEntryKey& key, const ErrmResourceTableClientData& data,
                                       const void*) {
  const ResourceEntryKey entryKey{.app = app_, .kind = key.kind, .requestId = key.requestId};
  // A new entry starts out pending, with both versions at 0.
  auto entry = std::make_shared<ResourceEntry>();
  entry->fapMaskIs(data.fapMask);
  entry->contentIs(data.contentText());
  table_->claimed(entryKey);
  table_->table()->entryIs(entryKey, entry);
  return entry;
}

void ClientInstance::ackUpdate(const ResourceHandle& handle, U32 version, const void*) {
  std::const_pointer_cast<ResourceEntry>(handle)->ackedVersionIs(version);
}

void ClientInstance::release(const ResourceHandle& handle, const void*) {
  const auto& entries = table_->table()->entry;
  for (const auto& [key, entry] : entries) {
    // The match is by pointer, so a handle whose entry has been replaced under the same key
    // removes nothing.
    if (entry == handle) {
      table_->table()->entryDel(key);
      return;
    }
  }
}

Pelto::Ptr<ErrmResourceTableResourceTableInterface> errmResourceTableResourceTableInterfaceFactory(
    Pelto::Ptr<Asic::OrderedTableInterface> table, const Pelto::String& app, bool, const void*) {
  return std::make_shared<ErrmResourceTableResourceTableInterface>(std::move(table), app);
}

}  // namespace Hardware::RavaRare

namespace Asic {

Pelto::Ptr<OrderedTableInterface> OrderedTableInterface::get(const Pelto::String& name, const Pelto::String& table) {
  // Each call makes an interface with its own claims, so requests and `reconcileComplete` must go
  // through the same one.
  return std::make_shared<OrderedTableInterface>(Vantry::Database::current().entity<Hardware::RavaRare::OrderedTable>(
      Qel::format("hardware/duve/resourceMgr/{}/{}", name, table)));
}

// Call this only after the requests: before them nothing is claimed, and every entry would go.
void OrderedTableInterface::reconcileComplete() {
  for (const auto& key : table_->entry.keys()) {
    if (!claimed_.contains(key)) {
      table_->entryDel(key);
    }
  }
}

}  // namespace Asic
