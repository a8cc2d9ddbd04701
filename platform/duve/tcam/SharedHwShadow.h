#pragma once

#include "platform/duve/tcam/TcamFormat.h"

namespace Hardware::Duve {

class DmaMemory;
struct SharedVeldraInfo;

/// The image of every TCAM's key banks and action banks, in DMA memory, from which bulk commands copy entries to the
/// chips. A bank takes up memory from its first use on, and starts as zero.
class SharedHwShadow : public Pelto::Node {
 public:
  /// An entry of a key bank or an action bank.
  struct Location {
    SystemTcamId tcamId;
    TcamMemory memory;
    U16 bank;
    U32 offset;
  };

  explicit SharedHwShadow(Pelto::Ptr<const SharedVeldraInfo> sharedVeldraInfo);
  ~SharedHwShadow() override;

  /// Nothing audits the TCAMs here, so the narrow image is not kept.
  void bankHwIs(SystemTcamId tcamId, U16 bank, U32 offset, const WideTcamEntry& wide, const NarrowTcamEntry* narrow);
  /// Stores `count` words, one for each entry from `offset` on.
  void actionBankHwIs(SystemTcamId tcamId, U16 actionBank, U32 offset, const U32* words, U32 count);
  /// Zeroes a key bank and its action banks.
  void clearBank(SystemTcamId tcamId, U16 bank);

  U64 getDmaAddress(const Location& location);

 private:
  /// A key bank, followed by its action banks.
  struct Area {
    Pelto::String name;
    U64 busAddress = 0;
  };

  const Area& area(SystemTcamId tcamId, U16 bank);
  void store(const Location& first, const void* entries, U32 count);

  Pelto::Ptr<const SharedVeldraInfo> sharedVeldraInfo_;
  Pelto::Ptr<DmaMemory> dmaMemory_;
  std::map<std::pair<SystemTcamId, U16>, Area> areas_;
};

}  // namespace Hardware::Duve
