#pragma once

#include "DuveMivo/chip/FeatureSnifTable.h"

// The features' entries in the sniff system-header table. An entry either overwrites some fields of the FTMH that the
// copy came with or, in append mode, holds a whole new system header.

namespace Hardware::Duve::Mivo {

/// The greatest outlif that a mirror copy's FTMH holds on this system, in whichever entry writes it: the first
/// generation's field is narrower, and while the system holds such a chip every entry that overwrites the FTMH uses it.
U32 widestMirrorOutlif(const Status& status);

/// In append mode the new FTMH takes the command's own out-LIF and traffic class.
class MirrorSnifSysHeaderInfoHwTable : public FeatureSnifTable<SnifSysHeaderInfoHwTable, MirrorActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                  U8 variant) const override;
};

/// In append mode it also crops, on the chips that can.
class SflowSnifSysHeaderInfoHwTable : public FeatureSnifTable<SnifSysHeaderInfoHwTable, SflowActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                  U8 variant) const override;
};

/// Never appends.
class PostcardSnifSysHeaderInfoHwTable : public FeatureSnifTable<SnifSysHeaderInfoHwTable, PostcardActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                  U8 variant) const override;
};

/// Always appends.
class MirrorOnDropSnifSysHeaderInfoHwTable : public FeatureSnifTable<SnifSysHeaderInfoHwTable, MirrorOnDropActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                  U8 variant) const override;
};

/// Always appends.
class ClbSnifSysHeaderInfoHwTable : public FeatureSnifTable<SnifSysHeaderInfoHwTable, ClbActionCmds> {
 public:
  using FeatureSnifTable::FeatureSnifTable;
  void setSnifSysHeaderInfoFields(U8* buf, ChipType chipType, U32 len, const SnifActionIndex& index,
                                  U8 variant) const override;
};

}  // namespace Hardware::Duve::Mivo
