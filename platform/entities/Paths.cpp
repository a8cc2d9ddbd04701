#include "platform/entities/Redundancy.h"
#include "platform/statedb/Database.h"

namespace {

// The type of the entity at every path of the state database.
const Vantry::PathTypes paths{
    {Redundancy::statusPath, "Redundancy::RedundancyStatus"},
};

}  // namespace
