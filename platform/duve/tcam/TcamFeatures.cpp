#include "platform/duve/tcam/TcamFeatures.h"

#include <algorithm>

namespace VazaVivo {
namespace {

struct FeatureName {
  Database database;
  const char* name;
};

/// One row for each database whose feature has a name of its own.
constexpr FeatureName featureNames[] = {
    {dbTapTunnelTermination, "GRE tunnel termination"},
};

}  // namespace

Pelto::String vazaVivoDbToNoxTcamFeature(Database database) {
  const auto* row = std::ranges::find(featureNames, database, &FeatureName::database);
  return row == std::end(featureNames) ? enumName(database) : Pelto::String(row->name);
}

}  // namespace VazaVivo
