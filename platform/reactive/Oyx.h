#pragma once

// The runtime of all stream state machines. A machine's header includes this file, and the .cpp with its constructor
// Input.h too. Its members are its streams and outputs, its constructor is its graph, and the rest are its stages:
//
//   class PortSm : public Oyx::Machine {
//     void eventToPortStream(IntfId intf, const Pelto::Ptr<const Port>& port);
//
//     Oyx::Stream<IntfId, Pelto::Ptr<const Port>> portStream_{*this, "portStream", 0, &PortSm::eventToPortStream};
//     Oyx::CollectionOutput<IntfId> statusSpeedOutput_{*this, "statusSpeedOutput"};
//   };
//
//   PortSm::PortSm(const Inputs& inputs, const Oyx::SmControl& control)
//       : Machine({"Example::PortSm", "PortSm"}, control), status_(OYX_REQUIRED(inputs, status)) {
//     input("ConfigSm0", inputs.config).each(&Config::port, "PortSm1").attrs(portStream_, &Port::speed);
//     statusSpeedOutput_.reconciles(status_->speed).after(portStream_);
//     start();
//   }
//
//   void PortSm::eventToPortStream(IntfId intf, const Pelto::Ptr<const Port>& port) {
//     statusSpeedOutput_.seenIs(intf);
//     into("status.speed[ intf ]", intf).write(status_->speed, port ? std::optional(port->speed()) : std::nullopt);
//   }

#include "platform/reactive/Machine.h"
#include "platform/reactive/Output.h"
#include "platform/reactive/Stream.h"
