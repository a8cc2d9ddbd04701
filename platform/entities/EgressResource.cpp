/*
 * Defines the egress encapsulation entities and the client that registers itself in the shared
 * configuration.
 */
#include "platform/entities/EgressResource.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

namespace L3EgressResource {

QEL_DEFINE(ClientConfig);
QEL_DEFINE(ClientStatus);
QEL_DEFINE(Config);
QEL_DEFINE(Status);

// `clientConfig_` is declared last, so it is initialised last and reads the members, not the
// moved-from parameters. `config` must not be null.
Client::Client(Pelto::String name, Pelto::Ptr<Config> config, Pelto::Ptr<const Status> status)
    : name_(std::move(name)),
      config_(std::move(config)),
      status_(std::move(status)),
      clientConfig_(config_->clientIs(name_)) {}

}  // namespace L3EgressResource

QEL_DEFINE(EedbConfig);
QEL_DEFINE(EedbStatus);

}  // namespace Hardware::Duve
