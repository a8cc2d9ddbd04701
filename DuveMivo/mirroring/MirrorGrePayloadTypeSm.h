#pragma once

#include "platform/framework/Bounded.h"
#include "platform/framework/Reactor.h"

// clang-format off
namespace Mirroring { struct Status; }
namespace Hardware::Duve { struct Status; }
namespace Hardware::Duve::VirtualRegister { struct Config; }
// clang-format on

namespace Hardware::Duve::Mivo {

/// What the chips are told the GRE packets of tunnel mirror sessions carry: 0 or 1, or `null` before the first
/// evaluation.
struct PayloadValue : Qel::Bounded<U8, 0, 2, 2> {
  static constexpr U8 null = 2;

  constexpr PayloadValue() = default;
  template <std::integral T>
  constexpr explicit PayloadValue(T value)
      : Bounded(inRange(value)
                    ? value
                    : throw Qel::RangeException(
                          "Hardware::Duve::Mivo::PayloadValue::value < Hardware::Duve::Mivo::PayloadValue::min "
                          "or > Hardware::Duve::Mivo::PayloadValue::null not allowed")) {}
};

/// Writes the system's GRE payload type into one virtual register of every FAP, and takes away those of FAPs that left.
class MirrorGrePayloadTypeSm : public Qel::Reactor {
 public:
  MirrorGrePayloadTypeSm(Pelto::Ptr<const Status> duveSystemStatus, Pelto::Ptr<const Mirroring::Status> mirroringStatus,
                         Pelto::Ptr<VirtualRegister::Config> virtualRegisterConfig);

  PayloadValue grePayloadValue() const { return grePayloadValue_; }
  /// Programs every FAP when the value changes.
  void grePayloadValueIs(PayloadValue value);

  /// A FAP that joined gets the current value, and one that left loses its entry.
  void handlePortMapVersion();
  void handleInitialized();
  void handleGrePayloadType();
  void programGrePayloadValue();

  /// For a start that makes no such machine: every FAP's entry goes, as a start that never had one writes none.
  static void withdraw(VirtualRegister::Config& virtualRegisterConfig);

 private:
  const Pelto::Ptr<const Status> duveSystemStatus_;
  const Pelto::Ptr<const Mirroring::Status> mirroringStatus_;
  const Pelto::Ptr<VirtualRegister::Config> virtualRegisterConfig_;
  PayloadValue grePayloadValue_;
};

}  // namespace Hardware::Duve::Mivo
