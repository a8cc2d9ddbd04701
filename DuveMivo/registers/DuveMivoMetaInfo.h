#pragma once

// The whole family of accessor classes. Code that names its classes includes only the header of their block.

#include <memory>
#include <unordered_set>

#include "DuveMivo/registers/Cgm.h"
#include "DuveMivo/registers/Epni.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Eventor.h"
#include "DuveMivo/registers/Ipp.h"
#include "DuveMivo/registers/Ippd.h"
#include "DuveMivo/registers/Ire.h"
#include "DuveMivo/registers/Itpp.h"
#include "DuveMivo/registers/Mdb.h"
#include "DuveMivo/registers/PortMac.h"

namespace Hardware {

/// The `WithStorage` of the class of that name. An unknown name, or a chip or variant that the class lacks, is fatal.
std::shared_ptr<AsicUtils::AsicBase> stringObj(const Pelto::String& name, ChipType chipType, U8 variant);

struct DuveMivoMetaInfo {
  /// The blocks for which the agent must have a parity handler.
  static const std::unordered_set<Block> blocksForParityHandling;
};

}  // namespace Hardware
