/*
 * Lays a command out as messages, by FAP, then core, then index. The mask, the attached FAPs, the
 * listed revisions and the time of each FAP's arrival decide who gets any. A message already laid
 * out can be tested again with `reaches` before it is sent.
 */
#include "platform/duve/SchanCmd.h"

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve {
namespace {

using SchanAccel::Cmdlet;
using SchanAccel::Fapmask;

constexpr U32 headerFormatJericho2 = 4;
constexpr U32 headerFormatJericho3 = 7;

U8 messageWords(U32 words) {
  // A message holds 128 bytes, so 32 words pass and 33 fail.
  QEL_ASSERT(words * SchanAccel::wordBytes <= SchanAccel::schan_xmsg_user_::size, words << " words make no message");
  return static_cast<U8>(words);
}

}  // namespace

FapMaskTypeList fapMaskTypeListFactory(std::initializer_list<FapMaskType> types) {
  FapMaskTypeList list;
  for (const FapMaskType type : types) {
    list.maskTypeIs(type, true);
  }
  return list;
}

// The initializers after `duveStatus_` read the member because the parameter has been moved from;
// the members' declaration order must keep it ahead of them.
ZoreRavurIdorav::ZoreRavurIdorav(const Fapmask& fapmask, Pelto::Ptr<const Status> duveStatus)
    : fapmask_(fapmask),
      duveStatus_(std::move(duveStatus)),
      headerFormat_(duveStatus_->oldestFapInSystem() == fapTypeJericho3 ? headerFormatJericho3 : headerFormatJericho2),
      madeAt_(duveStatus_->fapArrivals.last) {}

FapMaskTypeList ZoreRavurIdorav::fapMaskTypesList() const {
  return fapMaskTypeListFactory({6, 7, 8, 9, 10, 11, 12, 14});
}

std::vector<Cmdlet> ZoreRavurIdorav::cmdlets(const Fapmask& attached) const {
  const FapMaskTypeList types = fapMaskTypesList();
  std::vector<Cmdlet> result;
  for (const FapId fapId : (fapmask_ & attached).fapIds()) {
    if (!reaches(fapId)) {
      continue;
    }
    const FapRevision fapRev = duveStatus_->fapRevision(fapId);
    // A revision outside the list is not asked for its length.
    const U8 requestWords = types.maskTypeHas(fapRev.revMajor()) ? messageWords(duve_dwc_write(fapRev)) : 0;
    if (requestWords == 0) {
      continue;
    }
    const U8 replyWords = messageWords(duve_dwc_read(fapRev));
    for (U8 core = 0; core < fapRev.numCores(); ++core) {
      // With `coreInfo_` 2, a four-core FAP gets messages for core 2 alone, and a two-core FAP
      // gets none.
      const U32 count = coreInfo_ == allCores || coreInfo_ == core ? cmdletCount(fapRev) : 0;
      for (U32 index = 0; index < count; ++index) {
        result.push_back({fapId, fapRev, core, index, requestWords, replyWords});
      }
    }
  }
  return result;
}

bool ZoreRavurIdorav::reaches(const Cmdlet& cmdlet) const { return reaches(cmdlet.fapId); }

bool ZoreRavurIdorav::reaches(FapId fapId) const {
  return deletesOnly() || !duveStatus_->fapArrivals.cameAfter(fapId, madeAt_);
}

}  // namespace Hardware::Duve
