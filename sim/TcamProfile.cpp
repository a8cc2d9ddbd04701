#include "sim/TcamProfile.h"

#include "platform/duve/tcam/TcamFormat.h"
#include "platform/framework/Reflection.h"

namespace Sim {
namespace {

using namespace VazaVivo;

struct ActionWidth {
  TcamAction action;
  U8 width;
};

/// They lie in this order as far as there is room: the two action words of a 160-bit key hold the first five.
constexpr ActionWidth tapPortActions[] = {
    {actionDestination, 21}, {actionOutlif, 22},  {actionHeaderRemove, 8},   {actionTapForward, 1},
    {actionTailEditing, 3},  {actionCounter, 16}, {actionStatIdProfile, 16}, {actionMvGrePortId, 16},
};

constexpr U8 tapPortPrefixLen = 4;
constexpr U8 tapPortPrefixBits = 0b1010;
constexpr U8 fapPortBits = 8;

}  // namespace

QEL_DEFINE(TcamKnobs);

std::optional<TcamKeyWidth> TcamKeyWidth::parse(std::string_view text) {
  for (const TcamKeyWidth width : {TcamKeyWidth{dbKeySize160}, TcamKeyWidth{dbKeySize320}}) {
    if (text == width.stringValue() || text == Qel::valueToString(width.keySize)) {
      return width;
    }
  }
  return std::nullopt;
}

Pelto::Ptr<TcamDbInfo> tapPortDbInfo(const TcamKnobs& knobs) {
  using namespace Hardware::Duve;
  const DbKeySize keySize = knobs.keySize().keySize;
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbTapPort);
  dbInfo->keySizeIs(keySize);
  dbInfo->prefixLenIs(tapPortPrefixLen);
  dbInfo->prefixBitsIs(tapPortPrefixBits);

  // The port lies in the key's last bank, so that a 320-bit entry needs both of its halves.
  const auto inPort = dbInfo->qualifierIs(qualifierInPort);
  inPort->keyOffsetIs((banksPerEntry(keySize) - 1) * keyBytesPerBank * 8);
  inPort->numberOfCopyBitsIs(fapPortBits);

  U8 offset = 0;
  for (const auto [action, width] : tapPortActions) {
    const bool fits = offset + width < actionBanksPerEntry(keySize) * actionBitsPerWord;
    if (fits && (action != actionOutlif || knobs.outlifAction())) {
      const auto info = dbInfo->actionIs(action);
      info->offsetIs(offset);
      info->widthIs(width);
    }
    offset += width + 1;
  }
  return dbInfo;
}

Pelto::Ptr<TcamDbInfo> congestionDbInfo(const TcamKnobs& knobs) {
  if (!knobs.congestionDb()) {
    return nullptr;
  }
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbMirrorOnCongestion);
  return dbInfo;
}

}  // namespace Sim
