/*
 * Gives the redundancy status entity its definition and turns its two enums into text.
 */
#include "platform/entities/Redundancy.h"

#include "platform/framework/Reflection.h"

namespace Redundancy {

QEL_DEFINE(RedundancyStatus);

Pelto::String enumName(Mode mode) {
  switch (mode) {
    case Mode::standby: return "standby";
    case Mode::switchover: return "switchover";
    case Mode::active: return "active";
    // Numbers without an enumerator, such as 1 or 2, end here as well as Mode::unknown.
    default: return "unknown";
  }
}

Pelto::String enumName(Protocol protocol) {
  switch (protocol) {
    case Protocol::simplex: return "simplex";
    case Protocol::rpr: return "rpr";
    case Protocol::sso: return "sso";
    default: return "unknown";
  }
}

}  // namespace Redundancy
