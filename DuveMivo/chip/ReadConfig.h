#pragma once

#include <functional>

#include "DuveMivo/chip/CliShowConstants.h"
#include "DuveMivo/chip/MivoActionCmdTypes.h"
#include "DuveMivo/chip/PortMirrorInfo.h"
#include "DuveMivo/chip/ReadCmds.h"
#include "DuveMivo/chip/SflowTypes.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;

/// The statistical-sample codes of sFlow, which are also the numbers of their profiles.
inline constexpr U8 ingressSflowStatCode = 1;
inline constexpr U8 egressSflowStatCode = 19;

/// A number on one core of the FAP: a sniff profile, or a code of a code map.
struct OnCore {
  U8 core = 0;
  U32 number = 0;

  auto operator<=>(const OnCore&) const = default;
};

/// One read-back of one FAP's tables, as they stand in the chip. The read completion decodes each read into the
/// collections below and counts it down; after the last, `processCompletedReadConfig` answers and releases the DMA
/// buffer and the socket. `DuveMivoCmdRingHelper` describes what its creator does.
///
/// Only Jericho2 and Jericho3 can be read. For any other FAP the issuers enqueue nothing and zero the counts.
class ReadConfig : public Pelto::Node {
 public:
  using Ring = Pelto::Ptr<SchanAccel::CmdRingConfig>;

  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const DuveMivoCommonData> smcd;
    /// The descriptor of the agent command that is answered.
    U32 socket = 0;
    U16 reqNum = 0;
    FapId fapId;
  };

  const Status& duveStatus() const { return *inputs_.duveStatus; }
  const DuveMivoCommonData& smcd() const { return *inputs_.smcd; }
  U32 socket() const { return inputs_.socket; }
  U16 reqNum() const { return inputs_.reqNum; }
  FapId fapId() const { return inputs_.fapId; }

  /// 0, empty and null without a buffer.
  U64 readDmaAddr() const { return readDmaAddr_; }
  const Pelto::String& readBufName() const { return readBufName_; }
  U8* readBuf() const { return readBuf_; }
  std::span<U8> entry(const ReadRegion& region, U32 index) const;

  /// Where each table lies in the buffer, on one core.
  ReadRegion ihpLlMirrorProfileRegion(U8 core) const;
  ReadRegion txLlMirrorProfileRegion(U8 core) const;
  ReadRegion ihbSnifActProfileRegion(U8 core) const;
  ReadRegion snifActionTableRegion(U8 core) const;
  ReadRegion itppSniffSysHeaderInfoRegion(U8 core) const;
  ReadRegion ippePinfoLlrRegion(U8 core) const;
  ReadRegion ippdMirrorCodeToCmdRegion(U8 core) const;

  /// The outstanding reads of a type; nothing if the type was never set.
  std::optional<U8> readQueue(CmdType type) const { return readQueue_.get(type); }
  /// The count of a per-core read is cut to the cores that the buffer has room for.
  void readQueueIs(CmdType type, U8 count);
  U8 readQueueDel(CmdType type);
  void readQueueDelAll() { readQueue_.delAll(); }

  /// Reads the actions and probabilities of one sniff type on every core; for mirroring also the system headers and
  /// the mirror code map, and for sampling what sFlow's two codes select.
  void readActionCmdSnifInfo(const Ring& ring, SnifType snifType);
  void readTxPortMirrorInfo(const Ring& ring);
  void readTxMirrorProfileMapping(const Ring& ring);

  /// Whether every type that it waits for has been counted down to 0.
  bool readsComplete() const;
  /// Fatal unless the reads are complete.
  void processCompletedReadConfig();

  /// Each port's profile at VLAN index 0, with its core: the mirror code that it receives with, and the TX profile that
  /// it sends with.
  QEL_MAP(Vorin::IntfId, RxPortMirrorInfo, rxPortMirrorInfo);
  QEL_MAP(Vorin::IntfId, TxPortMirrorInfo, txPortMirrorInfo);
  /// The statistics code of each port whose entry holds anything.
  QEL_MAP(Vorin::IntfId, U16, portStatisticsCode);
  /// The interfaces that the agent samples; the creator sets them.
  QEL_ATTR(IntfPortCodeList, sflowPortCode);
  /// The sniff commands by core and sniff profile, and the code maps by core and code.
  QEL_MAP(OnCore, ActionCmdMirrorInfo, actionCmdMirrorInfo);
  QEL_MAP(OnCore, ActionCmdSflowInfo, actionCmdSflowInfo);
  QEL_MAP(OnCore, U8, mirrorCodeCommand);
  QEL_MAP(OnCore, U8, statSampleCommand);
  /// These two by core.
  QEL_MAP(U8, TxMirrorActionInfo, txMirrorActionInfo);
  QEL_MAP(U8, TxMirrorProfileMappingInfo, txMirrorProfileMappingInfo);
  QEL_ATTR(IreIntfBaseAddrInfo, ireIntfBaseAddrInfo);

 protected:
  /// One that answers a command has a buffer and owns the socket.
  enum class Purpose : U8 { answerCommand, storeResult };

  ReadConfig(Inputs inputs, std::vector<CmdType> awaited, Purpose purpose = Purpose::answerCommand);
  /// One that never completed, its operations ended, gives the buffer back and closes the socket unanswered, as the end
  /// of a process does.
  ~ReadConfig() override;

  /// Writes the answer or stores the result. A range error in it ends it there.
  virtual void deliver() = 0;

  /// The FAP as it was when the read-back began; at most four of its cores, and none if it cannot be read.
  ChipType chipType() const { return chipType_; }
  U8 coreCount() const { return coreCount_; }

  /// Enqueues, as one batch, what `append` adds to it. Answers false if the FAP cannot be read.
  bool issue(const Ring& ring, const std::function<void(SchanAccel::SchanCmds&, const ReadRequest&)>& append);
  /// Each core's reads, each directed to its core.
  void issuePerCore(const Ring& ring,
                    const std::function<std::vector<Pelto::Ptr<ReadCmd>>(const ReadRequest&, U8 core)>& make);

  void answer(std::string_view text) const;

  static const Qel::TraceHandle& traceHandle();

 private:
  void handleInitialized();
  void release();
  bool readable() const;

  const Inputs inputs_;
  const std::vector<CmdType> awaited_;
  const ChipType chipType_;
  const U8 coreCount_;
  Qel::Map<CmdType, U8> readQueue_;

  U64 readDmaAddr_ = 0;
  Pelto::String readBufName_;
  U8* readBuf_ = nullptr;
};

}  // namespace Hardware::Duve::Mivo
