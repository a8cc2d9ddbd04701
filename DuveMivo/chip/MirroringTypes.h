#pragma once

#include "platform/duve/SnifProfile.h"
#include "platform/entities/NoxAclKey.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// The two small pools of profiles that egress mirroring needs. A profile is either free or held by one session, whose
// record the pool keeps.

namespace Hardware::Duve::Mivo {

/// Sessions share TX mirror profiles 1 to 6. Of the other two, one serves egress sFlow and one mirrors nothing.
inline constexpr U32 txMirrorProfileBits = 3;
inline constexpr U32 txMirrorProfileCount = 1 << txMirrorProfileBits;
inline constexpr U32 firstSessionTxProfileId = 1;
inline constexpr U32 lastSessionTxProfileId = 6;
/// The profile that mirrors nothing on Jericho2.
inline constexpr U32 nullTxProfileId = 7;

/// One mirror source: the matches of an ACL on an interface, or with the default key the whole interface.
struct InterfaceAndAclKey {
  Vorin::IntfId intf;
  Nox::AclKey aclKey;

  QEL_FIELDS(intf, aclKey);
  explicit operator bool() const { return *this != InterfaceAndAclKey(); }
  auto operator<=>(const InterfaceAndAclKey&) const = default;
};

/// Named after its session.
struct TxMirrorSessionInfo : Qel::Entity {
  QEL_ENTITY(TxMirrorSessionInfo);
  /// The session's sniff profile, one above the generic mirroring machine's global id of the session.
  QEL_ATTR(U8, sniffProfile);
  QEL_SET(InterfaceAndAclKey, txSrcIntf);
  QEL_ATTR(U32, txProfileId, nullTxProfileId);

  std::size_t txSrcIntfs() const { return txSrcIntf.size(); }
};

struct TxMirrorInfo : Qel::Entity {
  QEL_ENTITY(TxMirrorInfo);
  QEL_ENTITIES(Pelto::String, TxMirrorSessionInfo, txMirrorSessionInfo);
  QEL_SET(U32, freeTxProfileId);

  /// Gives the session the lowest free profile in a new record; the caller has seen that one is free.
  Pelto::Ptr<TxMirrorSessionInfo> txSessionTake(const Pelto::String& session, U8 sniffProfile) {
    const U32 profile = *freeTxProfileId.begin();
    auto info = txMirrorSessionInfoIs(session);
    info->sniffProfileIs(sniffProfile);
    info->txProfileIdIs(profile);
    freeTxProfileIdDel(profile);
    return info;
  }
  /// Puts the session's profile back and forgets the session.
  void txSessionRelease(const Pelto::String& session) {
    freeTxProfileIdIs(txMirrorSessionInfo(session)->txProfileId());
    txMirrorSessionInfoDel(session);
  }
};

/// Named after its session, which also holds a TX mirror profile.
struct EpmfMirrorSessionInfo : Qel::Entity {
  QEL_ENTITY(EpmfMirrorSessionInfo);
  QEL_SET(InterfaceAndAclKey, epmfSrcIntf);
  QEL_ATTR(U8, epmfProfileId);
};

/// The pool of the egress PMF.
struct EpmfMirrorInfo : Qel::Entity {
  QEL_ENTITY(EpmfMirrorInfo);
  QEL_ENTITIES(Pelto::String, EpmfMirrorSessionInfo, epmfMirrorSessionInfo);
  QEL_SET(U8, freeEpmfProfileId);

  /// Gives the session a free profile in a new record.
  void epmfSessionTake(const Pelto::String& session, U8 profile) {
    epmfMirrorSessionInfoIs(session)->epmfProfileIdIs(profile);
    freeEpmfProfileIdDel(profile);
  }
  /// Puts the session's profile back and forgets the session.
  void epmfSessionRelease(const Pelto::String& session) {
    freeEpmfProfileIdIs(epmfMirrorSessionInfo(session)->epmfProfileId());
    epmfMirrorSessionInfoDel(session);
  }
};

struct MirrorProfileSet {
  std::set<SnifProfile> profileId;

  bool profileIdHas(SnifProfile profile) const { return profileId.contains(profile); }
  void profileIdIs(SnifProfile profile) { profileId.insert(profile); }
  bool profileIdDel(SnifProfile profile) { return profileId.erase(profile) != 0; }
  void profileIdDelAll() { profileId.clear(); }

  QEL_FIELDS(profileId);
  explicit operator bool() const { return !profileId.empty(); }
  bool operator==(const MirrorProfileSet&) const = default;
};

/// What the TX mirror profiles of one FAP stand for: the sniff profile of the session that each one mirrors for. No
/// profile is in both collections.
struct TxMirrorProfileMap {
  std::map<U32, U8> txProfileIdToSniffProfile;
  std::set<U32> freeTxProfileId;

  void txProfileIdToSniffProfileIs(U32 profile, U8 sniffProfile) { txProfileIdToSniffProfile[profile] = sniffProfile; }
  U8 txProfileIdToSniffProfileDel(U32 profile) {
    const auto removed = txProfileIdToSniffProfile.extract(profile);
    return removed ? removed.mapped() : U8{0};
  }
  void txProfileIdToSniffProfileDelAll() { txProfileIdToSniffProfile.clear(); }

  bool freeTxProfileIdHas(U32 profile) const { return freeTxProfileId.contains(profile); }
  void freeTxProfileIdIs(U32 profile) { freeTxProfileId.insert(profile); }
  bool freeTxProfileIdDel(U32 profile) { return freeTxProfileId.erase(profile) != 0; }
  void freeTxProfileIdDelAll() { freeTxProfileId.clear(); }

  QEL_FIELDS(txProfileIdToSniffProfile, freeTxProfileId);
  explicit operator bool() const { return *this != TxMirrorProfileMap(); }
  bool operator==(const TxMirrorProfileMap&) const = default;
};

}  // namespace Hardware::Duve::Mivo
