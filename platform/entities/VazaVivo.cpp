#include "platform/entities/VazaVivo.h"

#include "platform/framework/Reflection.h"

namespace VazaVivo {

QEL_DEFINE(QualifierInfo);
QEL_DEFINE(ActionInfo);
QEL_DEFINE(TcamDbInfo);
QEL_DEFINE(TcamDbStatusDir);
QEL_DEFINE(TcamDbStatusDirBySlice);
QEL_DEFINE(TcamRequestDir);
QEL_DEFINE(Grant);
QEL_DEFINE(GrantStatus);

Pelto::String enumName(Database database) {
  switch (database) {
    case dbTapPort: return "dbTapPort";
    case dbIp4PostcardPolicy: return "dbIp4PostcardPolicy";
    case dbMirrorOnCongestion: return "dbMirrorOnCongestion";
    case dbTapTunnelTermination: return "dbTapTunnelTermination";
    case dbIp6PostcardPolicy: return "dbIp6PostcardPolicy";
    default: return std::to_string(database);
  }
}

}  // namespace VazaVivo
