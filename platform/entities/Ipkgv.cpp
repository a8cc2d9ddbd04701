#include "platform/entities/Ipkgv.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Ipkgv {

QEL_DEFINE(IpkgvClientConfig);
QEL_DEFINE(IpkgvStatus);
QEL_DEFINE(IpkgvClientStatus);

}  // namespace Hardware::Duve::Ipkgv
