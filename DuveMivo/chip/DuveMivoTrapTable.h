#pragma once

#include "DuveMivo/chip/SflowTrapProfile.h"
#include "platform/duve/SharedHwTable.h"

// The agent's three entries in the forward-action profile table. An owner sets the attributes, then calls `writeCmds`.

namespace Hardware::Duve::Mivo {

/// Mirroring's traps. Any other index is fatal.
class DuveMivoTrapTable : public TrapIdHwTable {
 public:
  /// Sends a copy on to the multicast group of a session with several destinations.
  static constexpr U32 mirrorMulticastTrapId = 256;
  /// Leaves a recycled copy without a destination.
  static constexpr U32 rcyMirrorTrapId = 266;

  using TrapIdHwTable::TrapIdHwTable;

  void setTrapFields(U8* buf, ChipType chipType, U32 len, const TableIndex& trapId, const SchanAccel::Fapmask& fapmask,
                     U8 variant) const override;

  /// 0 for none.
  QEL_ATTR(U32, mirrorMcastId);
  /// At most 15.
  QEL_ATTR(U8, mirrorSessionId);
};

/// The trap that sends accelerated samples on to the collectors. It leaves the image of any other index alone.
class SflowAccelTrapTable : public TrapIdHwTable {
 public:
  static constexpr U32 sflowAccelMulticastTrapId = 258;

  using TrapIdHwTable::TrapIdHwTable;

  /// The profile of the mask's first FAP holds for all of them.
  void setTrapFields(U8* buf, ChipType chipType, U32 len, const TableIndex& trapId, const SchanAccel::Fapmask& fapmask,
                     U8 variant) const override;

  QEL_MAP(FapId, SflowTrapProfile, sflowTrapProfile);
};

}  // namespace Hardware::Duve::Mivo
