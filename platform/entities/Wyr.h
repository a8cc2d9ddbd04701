/*
 * Declares a single entity that has no attributes of its own.
 */
#pragma once

#include "platform/framework/Entity.h"

namespace Wyr::Cli {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

}  // namespace Wyr::Cli
