#include "platform/duve/SystemHeader.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Bounded.h"

namespace Hardware::Duve {
namespace {

/// The lowest bit of each header.
constexpr int ftmhBit = 368;
constexpr int aseBit = 320;
constexpr int pphBit = 224;
constexpr int fheiBit = 184;

constexpr int snifCodeBits = 9;

}  // namespace

PphBaseInfo PphBaseInfo::forSnif(FheiSize fheiSize, FheiType fheiType, U16 snifQualifier, U16 snifCode) {
  if (snifCode >> snifCodeBits != 0) {
    throw Qel::RangeException("U9::value < 0 or > 0x01ff not allowed");
  }
  return {.fheiSize = fheiSize, .fheiType = fheiType, .snifQualifier = snifQualifier, .snifCode = snifCode};
}

Raw512 NewSystemHeader::headerVal() const {
  Raw512 header;
  const auto place = [&header](int offset, int width, U64 value) {
    QEL_ASSERT(value >> width == 0, "system header bit " << offset << ": " << value);
    header.bitsIs(offset, width, value);
  };

  place(ftmhBit + 0, 1, ftmhBaseInfo.flowIdPresent);
  place(ftmhBit + 1, 1, ftmhBaseInfo.asePresent);
  static_assert(NewSystemHeader::mcidOrOutlifBit == ftmhBit + 12);
  place(NewSystemHeader::mcidOrOutlifBit, NewSystemHeader::mcidOrOutlifBits, ftmhBaseInfo.mcidOrOutlif);
  place(ftmhBit + 35, 2, ftmhBaseInfo.tmActionType);
  place(ftmhBit + 37, 2, ftmhBaseInfo.pphType);
  place(ftmhBit + 63, 3, ftmhBaseInfo.trafficClass);
  place(ftmhBit + 66, 1, ftmhBaseInfo.trafficClassValid);

  place(aseBit, 8, aseHeaderInfo);

  place(pphBit + 0, 8, pphBaseInfo.inLifProfile);
  place(pphBit + 8, 8, pphBaseInfo.parsingStartOffset);
  place(pphBit + 16, 8, pphBaseInfo.parsingStartType);
  place(pphBit + 24, 2, pphBaseInfo.fheiSize);

  place(fheiBit + 0, 4, pphBaseInfo.fheiType);
  place(fheiBit + 4, snifCodeBits, pphBaseInfo.snifCode);
  place(fheiBit + 16, 16, pphBaseInfo.snifQualifier);
  return header;
}

}  // namespace Hardware::Duve
