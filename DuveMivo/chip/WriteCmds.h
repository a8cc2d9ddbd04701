#pragma once

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/chip/PortMirrorInfo.h"

// The writes of the mirroring, sniff and port tables. Each takes the FAPs and the chip status, then its own fields.
// Values are copied; what is handed in by pointer is read when the message is filled.

namespace Hardware::Duve::Mivo {

struct MivoStatus;

using CmdPtr = Pelto::Ptr<DuveMivoSchanCmd>;
using StatusPtr = Pelto::Ptr<const Status>;

// These go to core 0 unless their creator sets `coreInfo`.

CmdPtr cdmacRsvMaskWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 nifPort, U32 mask);
CmdPtr clportMacRsvMaskWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 nifPort, U32 mask);
CmdPtr cdmacRxMaxSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 nifPort, U16 rxMaxSize);
CmdPtr clmacRxMaxSizeWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 nifPort, U16 rxMaxSize);
/// Marks the port, and any that share its entry, by whether it is a tap port that strips VXLAN; while TAP aggregation
/// is off no port is.
CmdPtr ippeLlrPtcTableWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                      Pelto::Ptr<const MivoStatus> mivoStatus, FapId fapId, U32 fapPortId,
                                      bool tapAggOn);
CmdPtr ihpLlMirrorProfileWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, SnifProfile mirrorProfile,
                                         U16 offset);
/// A port's TX profiles, three bits for each VLAN index; an index that the record does not name gets profile 0.
U32 txMirrorProfilesImage(const TxPortMirrorInfo& txPortMirrorInfo);
CmdPtr txLlMirrorProfileWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U32 localPortId, U32 profiles);

// These go to all cores.

/// The profile copies one packet in `prob`; none if that is 0.
CmdPtr ihbSnifActProfileWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, SnifType snifType,
                                        SnifProfile snifProfile, U32 prob);
CmdPtr ippdStatSampleCodeToCmdWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U16 statisticsCode, U8 cmd);
CmdPtr ippdMirrorCodeToCmdWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U8 mirrorCode,
                                          SnifProfile mirrorProfile);
CmdPtr snoopCodeToCmdWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U16 snoopCode, U32 snoopCmd);
/// All eight TX mirror actions. On Jericho2 the copies of `txGreSessions` keep their original FTMH.
CmdPtr txMirrorActionWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                     const MirrorProfileSet& txGreSessions);
/// Writes nothing beyond the end of a chip's table.
CmdPtr mirrQpToChannelMapWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&, U16 offset,
                                         U16 recyclingChannelId);
CmdPtr txMirrorProfileMappingWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                             const TxMirrorProfileMap& txMirrorProfileMap);
/// Leads each EPMF profile to the TX profile of its session; a free one, or any without both pools, to its own number.
CmdPtr cfgMapSniffToMirrorActionWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&,
                                                Pelto::Ptr<const TxMirrorInfo> txMirrorInfo,
                                                Pelto::Ptr<const EpmfMirrorInfo> epmfMirrorInfo);
CmdPtr cfgMirrorActionNullProfileWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&);
CmdPtr cfgStackMirrorActionProfileWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&);
CmdPtr cfgMapStackActionProfileIdxWriteCmdFactory(const SchanAccel::Fapmask&, const StatusPtr&);

}  // namespace Hardware::Duve::Mivo
