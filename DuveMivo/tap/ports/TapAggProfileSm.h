#pragma once

#include "platform/reactive/Oyx.h"

namespace NoxTcam {
struct TcamProfileInputDir;
}

namespace TapAgg {
struct CliConfig;
enum class TapAggMode : U8;
}  // namespace TapAgg

namespace Hardware::Duve {
struct Status;
}

namespace Hardware::Duve::Mivo {

class TapAggDuvoHelper;

/// Asks for the TCAM profile that TAP aggregation needs on each linecard slot. An edit of the mode or of a profile
/// takes effect when the command line raises `modeVersion`, or when a slot comes or goes.
class TapAggProfileSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const TapAgg::CliConfig> cliConfig;
    Pelto::Ptr<const NoxTcam::TcamProfileInputDir> cliTcamProfileInputDir;
    Pelto::Ptr<NoxTcam::TcamProfileInputDir> tcamProfileInputDir;
    Pelto::Ptr<const TapAggDuvoHelper> helper;

    QEL_FIELDS(duveStatus, cliConfig, cliTcamProfileInputDir, tcamProfileInputDir, helper);
  };

  TapAggProfileSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);

 private:
  using Sm = TapAggProfileSm;
  using String = Pelto::String;

  void eventToCliConfigMode();
  void eventToCliConfigModeRemoves();
  void eventToSlotInfoStream(const String& slot);
  void eventToLinecardNames(const String& slot);
  void eventToPortMapVersionStream();
  // These two deliver nothing: their scans only hold the output back until the configuration has been read.
  void eventToDummyStream();
  void eventToDummyStream2();

  void eventToProfileHandlerStream(const String& slot);
  String chooseProfile(const String& slot, TapAgg::TapAggMode mode) const;
  String systemWideProfile(const String& slot, TapAgg::TapAggMode mode) const;
  String perSlotProfile(const String& slot, TapAgg::TapAggMode mode) const;
  String systemProfile() const;

  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<const TapAgg::CliConfig> cliConfig_;
  const Pelto::Ptr<const NoxTcam::TcamProfileInputDir> cliTcamProfileInputDir_;
  const Pelto::Ptr<NoxTcam::TcamProfileInputDir> tcamProfileInputDir_;
  const Pelto::Ptr<const TapAggDuvoHelper> helper_;

  Oyx::Stream<> cliConfigMode_{*this, "cliConfigMode", 0, &Sm::eventToCliConfigMode};
  Oyx::Stream<> dummyStream_{*this, "dummyStream", 3, &Sm::eventToDummyStream};
  Oyx::Stream<> cliConfigModeRemoves_{*this, "cliConfigModeRemoves", 1, &Sm::eventToCliConfigModeRemoves};
  Oyx::Stream<> dummyStream2_{*this, "dummyStream2", 4, &Sm::eventToDummyStream2};
  Oyx::Stream<String> slotInfoStream_{*this, "slotInfoStream", 2, &Sm::eventToSlotInfoStream};
  Oyx::Stream<> portMapVersionStream_{*this, "portMapVersionStream", 5, &Sm::eventToPortMapVersionStream};
  Oyx::Stream<String> linecardNames_{*this, "linecardNames", 6, &Sm::eventToLinecardNames};

  Oyx::CollectionOutput<String> sliceProfileConfigOutput_{*this, "tcamProfileInputDirSliceProfileConfigOutput"};
  Oyx::Output dummyOutput_{*this, "dummyOutput"};
};

}  // namespace Hardware::Duve::Mivo
