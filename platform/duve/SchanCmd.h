#pragma once

#include <bitset>
#include <limits>
#include <vector>

#include "platform/duve/FapRevision.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/SchanMessage.h"

namespace SchanAccel {

/// One message of a command, before it is filled.
struct Cmdlet {
  Hardware::Duve::FapId fapId;
  Hardware::Duve::FapRevision fapRev;
  U8 coreId = 0;
  /// Which of the command's messages for this core it is.
  U32 index = 0;
  U8 requestWords = 0;
  /// 0 if the command takes no reply.
  U8 replyWords = 0;
};

/// A command as a ring sees it: something that makes messages and takes their replies.
class SchanCmdBase : public Pelto::Node {
 public:
  virtual const Fapmask& fapmask() const = 0;
  virtual U32 headerFormat() const = 0;

  /// Its messages for the FAPs that can be reached, in order.
  virtual std::vector<Cmdlet> cmdlets(const Fapmask& attached) const = 0;
  /// Whether a message made earlier still goes to the chip that it was made for, or to one that has taken its FAP's
  /// id since.
  virtual bool reaches(const Cmdlet& /*cmdlet*/) const { return true; }
  /// The message is zero to begin with.
  virtual void fillCmdlet(schan_xmsg_user_* msg, const Cmdlet& cmdlet) const = 0;
  /// `reply` is a whole message: a header word, then the image.
  virtual void readRespFromBuf(U8* /*reply*/) {}

  static void fillCmdletHeader(schan_xmsg_user_* msg, U32 opcode, U32 accType, U32 dstBlk, U32 dataBytes) {
    msg->word[schan_xmsg_user_::headerWord] = RequestHeader{opcode, accType, dstBlk, dataBytes}.encode();
  }
};

class SchanCmd : public SchanCmdBase {};

}  // namespace SchanAccel

namespace Hardware::Duve {

struct Status;

/// A mask type stands for the FAPs of the major revision of its number.
using FapMaskType = FapRevMajor;

/// The mask types that a command is for. A command is asked for them each time that it is laid out, so they are a
/// value that costs no allocation.
class FapMaskTypeList {
 public:
  bool maskTypeHas(FapMaskType type) const { return maskType_.test(type); }
  void maskTypeIs(FapMaskType type, bool member) { maskType_.set(type, member); }

 private:
  std::bitset<std::numeric_limits<FapMaskType>::max() + 1> maskType_;
};

FapMaskTypeList fapMaskTypeListFactory(std::initializer_list<FapMaskType> types = {});

/// The base of every chip command. It goes to each FAP of its mask whose type it lists, and there to the core that
/// `coreInfo` names, or to all. A subclass says how long its message is, and fills it. A FAP that comes after the
/// command was made takes none of it, even under the id of one that was there: what a FAP needs is written when it
/// comes, and the command was made for the chips before it. A command that only deletes, by a key that means the same
/// on every chip, still reaches such a FAP: it can take away only what was left there before, since the writes of the
/// FAP's arrival come after it.
class ZoreRavurIdorav : public SchanAccel::SchanCmd {
 public:
  ZoreRavurIdorav(const SchanAccel::Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus);

  const SchanAccel::Fapmask& fapmask() const final { return fapmask_; }
  const Pelto::Ptr<const Status>& duveStatus() const { return duveStatus_; }
  U32 headerFormat() const final { return headerFormat_; }

  /// Core 0 unless it is set before the command is enqueued. A FAP that lacks the core is passed over.
  CoreInfo coreInfo() const { return coreInfo_; }
  void coreInfoIs(CoreInfo coreInfo) { coreInfo_ = coreInfo; }

  /// By default, all of Jericho2 and Jericho3.
  virtual FapMaskTypeList fapMaskTypesList() const;

  // Lengths in 32-bit words, header included. A FAP for which the request has none gets no message.
  virtual U32 dwc_write() const { return 0; }
  virtual U32 duve_dwc_write(const FapRevision&) const { return dwc_write(); }
  virtual U32 duve_dwc_read(const FapRevision&) const { return 0; }

  virtual void fillSchanCmdlet(SchanAccel::schan_xmsg_user_* msg, const FapRevision& fapRev, U8 coreId) const = 0;
  /// Whether it only deletes entries, by keys that mean the same on every chip.
  virtual bool deletesOnly() const { return false; }

  /// A command of several messages for each core says how many, and tells them apart in `fillCmdlet`.
  virtual U32 cmdletCount(const FapRevision&) const { return 1; }
  std::vector<SchanAccel::Cmdlet> cmdlets(const SchanAccel::Fapmask& attached) const final;
  bool reaches(const SchanAccel::Cmdlet& cmdlet) const final;
  void fillCmdlet(SchanAccel::schan_xmsg_user_* msg, const SchanAccel::Cmdlet& cmdlet) const override {
    fillSchanCmdlet(msg, cmdlet.fapRev, cmdlet.coreId);
  }

 private:
  SchanAccel::Fapmask fapmask_;
  Pelto::Ptr<const Status> duveStatus_;
  U32 headerFormat_;
  bool reaches(FapId fapId) const;

  CoreInfo coreInfo_ = 0;
  /// The latest of the FAPs' arrivals when it was made.
  U64 madeAt_;
};

}  // namespace Hardware::Duve
