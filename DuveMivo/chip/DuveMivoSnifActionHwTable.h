#pragma once

#include "DuveMivo/chip/FeatureSnifTable.h"

// The features' entries in the sniff action table. Each holds its command's destination, traffic class and drop
// precedence; they differ in how they crop.

namespace Hardware::Duve::Mivo {

/// Crops if the command truncates.
class MirrorSnifActionHwTable : public FeatureSnifTable<SnifActionHwTable, MirrorActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifActionFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index) const override;
};

/// The type and the removal of system headers count only for a command that crops.
class SflowSnifActionHwTable : public FeatureSnifTable<SnifActionHwTable, SflowActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifActionFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index) const override;
};

/// Never crops.
class PostcardSnifActionHwTable : public FeatureSnifTable<SnifActionHwTable, PostcardActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifActionFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index) const override;
};

/// Takes cropping, type and the removal of system headers as the command has them.
class ClbSnifActionHwTable : public FeatureSnifTable<SnifActionHwTable, ClbActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifActionFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index) const override;
};

}  // namespace Hardware::Duve::Mivo
