#pragma once

#include "DuveMivo/chip/ReadConfig.h"

namespace Hardware::Duve::Mivo {

/// Answers "mirroring egress table": three egress mirroring tables of every core, raw. The creator issues
/// `readTxPortMirrorInfo`, `readTxMirrorAction` and `readTxMirrorProfileMapping`.
class MirroringEgressTableReadConfig : public ReadConfig {
 public:
  explicit MirroringEgressTableReadConfig(Inputs inputs);

  void readTxMirrorAction(const Ring& ring);

 private:
  void deliver() override;
  void doDumpRawTxLlMirrorProfile() const;
  void doDumpRawTxMirrorAction() const;
  void doDumpRawTxMirrorProfileMapping() const;

  struct Column {
    Pelto::String heading;
    std::size_t width;
  };
  void dump(std::string_view title, const std::vector<Column>& columns, U32 rowCount,
            const std::function<Pelto::String(U8 core, U32 index)>& row) const;
};

}  // namespace Hardware::Duve::Mivo
