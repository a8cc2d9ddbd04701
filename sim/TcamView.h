#pragma once

#include "sim/View.h"

namespace Hardware::Duve {
struct Status;
}

namespace Sim {

class Chips;
class TcamService;

/// `sim/tcam/<FAP>`: the valid entries of a chip's TCAMs, by bank, offset and core. Each is decoded from the chip's own
/// bits, with the layout of the database that owns its bank.
class TcamView : public View {
 public:
  TcamView(const TcamService& service, Chips& chips, Pelto::Ptr<const Hardware::Duve::Status> duveStatus)
      : service_(service), chips_(chips), duveStatus_(std::move(duveStatus)) {}

  Qel::Value read(const Pelto::String& fapName) override;
  void checkExpectation(const Pelto::String& fapName, const Qel::Value& expected) override;
  Qel::Value keysAsRead(const Pelto::String& fapName, Qel::Value expected) override;

 private:
  const TcamService& service_;
  Chips& chips_;
  Pelto::Ptr<const Hardware::Duve::Status> duveStatus_;
};

}  // namespace Sim
