#include "platform/duve/tcam/TcamFormat.h"
#include "sim/TcamProfile.h"

// The layout of the GRE tunnel termination database in the simulated TCAM profiles. Its actions need two key banks'
// worth of action words, so its keys are 320 bits wide whatever the tap-port database's are.

namespace Sim {
namespace {

using namespace VazaVivo;

struct FieldWidth {
  U16 field;
  U8 width;
};

/// Key bit 0 upwards, in this order.
constexpr FieldWidth greQualifiers[] = {
    {31, 12}, {164, 32}, {172, 32}, {171, 8}, {261, 8}, {347, 4}, {393, 16}, {413, 16}, {414, 16},
};

/// Action bit 0 upwards, in this order, each followed by the bit that says that it is set.
constexpr FieldWidth greActions[] = {
    {1, 21}, {4, 2}, {37, 5}, {38, 8}, {93, 1}, {104, 1}, {115, 8}, {125, 16}, {142, 16}, {177, 3}, {180, 2}, {197, 2},
};

constexpr U16 mvGreQualifier = 347;
constexpr U16 mvGreAction = 177;
constexpr U8 grePrefixLen = 4;
constexpr U8 grePrefixBits = 0b0110;

}  // namespace

std::optional<GreDatabaseKnob> GreDatabaseKnob::parse(std::string_view text) {
  for (const Kind kind : {Kind::full, Kind::noMvGre, Kind::absent}) {
    if (text == GreDatabaseKnob{kind}.stringValue()) {
      return GreDatabaseKnob{kind};
    }
  }
  return std::nullopt;
}

Pelto::String GreDatabaseKnob::stringValue() const {
  return kind == Kind::full ? "full" : kind == Kind::noMvGre ? "noMvGre" : "absent";
}

Pelto::Ptr<TcamDbInfo> greTerminationDbInfo(const TcamKnobs& knobs) {
  const GreDatabaseKnob::Kind kind = knobs.greDatabase().kind;
  if (kind == GreDatabaseKnob::Kind::absent) {
    return nullptr;
  }
  const bool mvGre = kind == GreDatabaseKnob::Kind::full;
  auto dbInfo = std::make_shared<TcamDbInfo>();
  dbInfo->dbTypeIs(dbTapTunnelTermination);
  dbInfo->keySizeIs(dbKeySize320);
  dbInfo->prefixLenIs(grePrefixLen);
  dbInfo->prefixBitsIs(grePrefixBits);
  U16 keyOffset = 0;
  for (const auto [qualifier, width] : greQualifiers) {
    if (mvGre || qualifier != mvGreQualifier) {
      const auto info = dbInfo->qualifierIs(TcamQualifier(qualifier));
      info->keyOffsetIs(keyOffset);
      info->numberOfCopyBitsIs(width);
    }
    keyOffset += width;
  }
  U8 offset = 0;
  for (const auto [action, width] : greActions) {
    if (mvGre || action != mvGreAction) {
      const auto info = dbInfo->actionIs(TcamAction(action));
      info->offsetIs(offset);
      info->widthIs(width);
    }
    offset += width + 1;
  }
  return dbInfo;
}

}  // namespace Sim
