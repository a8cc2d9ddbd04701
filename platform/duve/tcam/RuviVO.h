#pragma once

#include "platform/entities/VazaVivo.h"

/// The TCAM entry manager. Features ask it for entries, and it asks the TCAM service for the banks to put them in.
namespace Hardware::Duve::RuviVO {

enum DuveFeature : U8 { featureNone = 0, featureTapAgg = 9, featureIp4Postcard = 22, featureIp6Postcard = 23 };

enum class VazaVivoStatus : U8 { allocated = 0, full = 1, pending = 2, notInProfile = 6 };

/// A feature's wish for entries, wherever there is room. `dbTapPort` is indexed by FAP port, so a request for any
/// number of its entries is given a whole bank.
struct Request {
  U32 id = 0;
  VazaVivo::Database dbType = VazaVivo::dbNone;
  DuveFeature feature = featureNone;
  SystemTcamId tcamId;
  /// Handed back in the reply.
  FapPortId fapPortId{0};
  U32 nofEntries = 0;

  QEL_FIELDS(id, dbType, feature, tcamId, fapPortId, nofEntries);
  bool operator==(const Request&) const = default;
};

/// The standing requests of all databases. Deleting one frees its entries, as they are, and deletes its reply.
struct EntryRequest : Qel::Entity {
  QEL_ENTITY(EntryRequest);
  QEL_ATTR(U32, lastId);
  QEL_MAP(U32, Request, request);

  /// Ids start at 1.
  U32 createId();
  void requestIs(const Request& wanted) { request.is(wanted.id, wanted); }
};

/// Consecutive entries of one bank.
struct EntryBlock {
  U8 bank = 0;
  U32 offset = 0;
  U32 nofEntries = 0;

  QEL_FIELDS(bank, offset, nofEntries);
  bool operator==(const EntryBlock&) const = default;
};

using Entries = std::vector<EntryBlock>;

/// The answer to one request. It is updated in place: to `pending` when its bank is taken away, and to `allocated`
/// whenever there is room after all.
struct Reply : Qel::Entity {
  QEL_ENTITY(Reply);
  QEL_KEY(U32, id);
  QEL_ATTR(VazaVivo::Database, dbType);
  QEL_ATTR(SystemTcamId, tcamId);
  QEL_ATTR(FapPortId, fapPortId);
  QEL_ATTR(VazaVivoStatus, status, VazaVivoStatus::pending);
  /// Empty unless the status is `allocated`.
  QEL_ATTR(Entries, entries);
  /// Raised last.
  QEL_ATTR(U32, version);
};

struct EntryReply : Qel::Entity {
  QEL_ENTITY(EntryReply);
  QEL_ENTITIES(U32, Reply, reply);
};

inline Pelto::Ptr<EntryRequest> entryRequestFactory(const Pelto::String& name) {
  return std::make_shared<EntryRequest>(name);
}
inline Pelto::Ptr<EntryReply> entryReplyFactory(const Pelto::String& name) {
  return std::make_shared<EntryReply>(name);
}

}  // namespace Hardware::Duve::RuviVO
