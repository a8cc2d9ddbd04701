#pragma once

#include "platform/duve/Bits.h"
#include "platform/framework/Format.h"

// The headers that a packet carries from the ingress to the egress, as far as a sniff can set them on its copy.

namespace Hardware::Duve {

/// The base of the fabric and traffic-manager header, which comes first.
struct FtmhBaseInfo {
  static constexpr U8 tmActionMirror = 2;
  static constexpr U8 tmActionSample = 3;
  static constexpr U8 pphTypeWithTimestamp = 3;

  U8 tmActionType = 0;
  U32 mcidOrOutlif = 0;
  U8 trafficClass = 0;
  bool trafficClassValid = false;
  /// Which extensions follow the base, and which headers follow those.
  bool asePresent = false;
  bool flowIdPresent = false;
  U8 pphType = 0;

  QEL_FIELDS(tmActionType, mcidOrOutlif, trafficClass, trafficClassValid, asePresent, flowIdPresent, pphType);
  bool operator==(const FtmhBaseInfo&) const = default;
};

/// The FTMH's application-specific extension.
using AseHeaderInfo = U8;

/// The PPH's forwarding-header extension.
using FheiInfo = U64;
using FheiSize = U8;
using FheiType = U8;

/// The base of the packet-processing header, with the FHEI that tells which sniff took the copy.
struct PphBaseInfo {
  /// Throws `Qel::RangeException` for a code of more than 9 bits.
  static PphBaseInfo forSnif(FheiSize fheiSize, FheiType fheiType, U16 snifQualifier, U16 snifCode);

  U8 inLifProfile = 0;
  /// Where the egress begins to parse the packet, and as what.
  U8 parsingStartOffset = 0;
  U8 parsingStartType = 0;
  FheiSize fheiSize = 0;
  FheiType fheiType = 0;
  U16 snifQualifier = 0;
  U16 snifCode = 0;

  QEL_FIELDS(inLifProfile, parsingStartOffset, parsingStartType, fheiSize, fheiType, snifQualifier, snifCode);
  bool operator==(const PphBaseInfo&) const = default;
};

/// What a sniff in append mode puts in front of its copy.
struct NewSystemHeader {
  /// The chip's form, which it sends from bit 447 downwards. A value that is too wide for its place is fatal.
  Raw512 headerVal() const;

  /// Where the FTMH's MCID or outlif lies in the chip's form.
  static constexpr int mcidOrOutlifBit = 380;
  static constexpr int mcidOrOutlifBits = 22;

  FtmhBaseInfo ftmhBaseInfo;
  AseHeaderInfo aseHeaderInfo = 0;
  PphBaseInfo pphBaseInfo;
};

}  // namespace Hardware::Duve
