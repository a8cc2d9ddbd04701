/*
 * Turns the numbers of TCAM databases and qualifiers into text, and applies QEL_DEFINE to the
 * header's entities. The three functions are switches without state, and their defaults still give
 * a printable text for a number that has no case. The feature lookup falls back on the database
 * lookup, which falls back on the decimal number.
 */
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
    // dbNone has no case either, so it comes out as "0"; a database numbered 50 gives "50".
    default: return std::to_string(database);
  }
}

Pelto::String vazaVivoDbToNoxTcamFeature(Database database) {
  switch (database) {
    case dbIp4PostcardPolicy: return "IPv4 postcard telemetry";
    case dbTapTunnelTermination: return "GRE tunnel termination";
    case dbIp6PostcardPolicy: return "IPv6 postcard telemetry";
    // A database without a phrase above goes by its identifier: dbTapPort gives "dbTapPort".
    default: return enumName(database);
  }
}

// Each named qualifier has a case. The default keeps -Wswitch quiet, so a new enumerator without a
// case here still compiles and prints as its number.
Pelto::String stringValue(TcamQualifier qualifier) {
  switch (qualifier) {
    case qualifierLayerQualifier: return "layer qualifier";
    case qualifierL4DstPort: return "L4 destination port";
    case qualifierIp4Dst: return "IPv4 destination address";
    case qualifierIp4Protocol: return "IPv4 protocol";
    case qualifierIp4Src: return "IPv4 source address";
    case qualifierL4SrcPort: return "L4 source port";
    // The numbers of the four 32-bit pieces of an address do not follow the order of its bits: 181
    // is bits 95 to 64, but 182 is bits 127 to 96. Pick a piece by its name, not by counting up
    // from the first.
    case qualifierIp6DstBits95To64: return "IPv6 destination address bits 95-64";
    case qualifierIp6DstBits127To96: return "IPv6 destination address bits 127-96";
    case qualifierIp6DstBits31To0: return "IPv6 destination address bits 31-0";
    case qualifierIp6DstBits63To32: return "IPv6 destination address bits 63-32";
    case qualifierIp6Protocol: return "IPv6 next header";
    case qualifierIp6SrcBits95To64: return "IPv6 source address bits 95-64";
    case qualifierIp6SrcBits127To96: return "IPv6 source address bits 127-96";
    case qualifierIp6SrcBits31To0: return "IPv6 source address bits 31-0";
    case qualifierIp6SrcBits63To32: return "IPv6 source address bits 63-32";
    case qualifierInPort: return "in port";
    case qualifierIp4NonHeadFragment: return "IPv4 non-head fragment";
    case qualifierIpv4TunnelType: return "IPv4 tunnel type";
    case qualifierLayerRecord: return "layer record";
    case qualifierIp4Identification: return "IPv4 identification";
    case qualifierTcpChecksum: return "TCP checksum";
    case qualifierUdpChecksum: return "UDP checksum";
    case qualifierGreFlags: return "GRE flags";
    case qualifierGreProtocol: return "GRE protocol";
    case qualifierIp4AclLabel: return "IPv4 ACL label";
    case qualifierIp6AclLabel: return "IPv6 ACL label";
    case qualifierVxlanMarker: return "VXLAN marker";
    case qualifierTcpControlFlags: return "TCP control flags";
    default: return std::to_string(qualifier);
  }
}

}  // namespace VazaVivo
