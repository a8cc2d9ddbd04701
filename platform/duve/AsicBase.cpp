/*
 * Binds an accessor to a caller's buffer and gives the optional queries bodies that fail an
 * assertion, so a derived class must override those that its callers use. The constructor and
 * later re-attachment share one path, which keeps pointer and length in step.
 */
#include "platform/duve/AsicBase.h"

#include <limits>

#include "platform/framework/Assert.h"

namespace AsicUtils {

AsicBase::AsicBase(U8 chipType, U8* buf, U32 len, U8 variant)
    : chipType_(Hardware::ChipType{chipType}), variant_(variant) {
  attachBuf(buf, len);
}

AsicBase::~AsicBase() = default;

void AsicBase::attachBuf(U8* buf, U32 len) {
  // The length is kept in 16 bits: 65535 bytes pass, while 65536 would become 0 in the cast below
  // and leave an empty image.
  QEL_ASSERT(len <= std::numeric_limits<U16>::max());
  buf_ = buf;
  len_ = static_cast<U16>(len);
}

U32 AsicBase::entries() const { Qel::assertionFailed(R"(false && "entries invalid for this class")"); }
U32 AsicBase::maxIdentifier() const { Qel::assertionFailed(R"(false && "maxIdentifier invalid for this class")"); }
S32 AsicBase::sdkDefinedId() const { Qel::assertionFailed("false"); }
bool AsicBase::hasInstance(U32) const { Qel::assertionFailed("false"); }
U32 AsicBase::tableVariantCount() const { Qel::assertionFailed("false"); }
EntrySpans AsicBase::entrySpans() const { Qel::assertionFailed("false"); }
bool AsicBase::compareTo(const void*, U16) const { Qel::assertionFailed("0"); }

bool BcmAsicBase::hasMultipleMem() const { Qel::assertionFailed("0"); }
U32 BcmAsicBase::groupId(U32) const { Qel::assertionFailed("0"); }
U32 BcmAsicBase::numGroups() const { Qel::assertionFailed("0"); }
bool BcmAsicBase::groupInfo(U32, U32&, U32&, U8&) const { Qel::assertionFailed("0"); }
bool BcmAsicBase::memInfo(U32, U32, U32&, U32&, U32&, U32&, U32&) const { Qel::assertionFailed("0"); }

}  // namespace AsicUtils
