#pragma once

#include <map>

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "platform/duve/Catalogue.h"
#include "platform/duve/SnifProfile.h"

// The reads of the read-backs. Each is for one FAP and, unless its creator sets `coreInfo`, for core 0.

namespace Hardware::Duve::Mivo {

/// Who reads, and from which chip.
struct ReadRequest {
  SchanAccel::Fapmask fapmask;
  Pelto::Ptr<const Status> duveStatus;
  /// The number under which the read-back is registered.
  U16 reqNum = 0;
  /// Says how what was read is laid out.
  ChipType chipType = chipTypeUnknown;
};

/// The one command that reads: a run of table entries into DMA memory, or else one entry or register into the reply.
class ReadCmd : public DuveMivoSchanCmd {
 public:
  struct Descriptor {
    const char* className;
    CmdType cmdType;
    const char* accessorClass;
    U8 variant = 0;
    U16 arrayIndex = 0;
    U32 entry = 0;
    /// A bulk read has these two.
    U32 numEntries = 0;
    U64 dmaAddr = 0;
    /// A single read has the format of the trace of an error reply; a register's, how a missing address is reported.
    const char* errorText = nullptr;
    const char* assertion = nullptr;
  };

  U16 reqNum() const { return reqNum_; }
  ChipType chipType() const { return chipType_; }

  U32 dwc_write() const final;
  U32 duve_dwc_read(const FapRevision& fapRev) const final;
  void fillSchanCmdlet(SchanAccel::schan_xmsg_user_* msg, const FapRevision& fapRev, U8 coreId) const final;
  /// An error reply is only traced.
  void readRespFromBuf(U8* reply) final;

 protected:
  ReadCmd(const ReadRequest& request, const Descriptor& descriptor);

 private:
  /// Takes the attributes of a single read from the image in a good reply.
  virtual void decode(std::span<U8> /*image*/) {}

  bool isBulk() const { return descriptor_.numEntries > 0; }

  Descriptor descriptor_;
  const AsicUtils::AccessorClass& accessorClass_;
  U16 reqNum_;
  ChipType chipType_;
};

struct IhbSnifActProfileReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 32;

  IhbSnifActProfileReadCmd(const ReadRequest& request, U64 dmaAddr, SnifType type);
  const SnifType snifType;
};

struct SnifActionTableReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 32;

  SnifActionTableReadCmd(const ReadRequest& request, U64 dmaAddr, SnifType type);
  const SnifType snifType;
};

/// The entries of the mirror profiles.
struct SnifSysHeaderInfoTableReadCmd : ReadCmd {
  static constexpr U32 startIndex = 64;
  static constexpr U32 numEntries = 32;

  SnifSysHeaderInfoTableReadCmd(const ReadRequest& request, U64 dmaAddr);
};

/// The ports' entries for VID index 0.
struct IhpLlMirrorProfileReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 256;

  IhpLlMirrorProfileReadCmd(const ReadRequest& request, U64 dmaAddr);
};

struct TxLlMirrorProfileReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 256;

  TxLlMirrorProfileReadCmd(const ReadRequest& request, U64 dmaAddr);
};

/// The ports' entries, by FAP port: their statistics codes.
struct IppePinfoLlrReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 256;

  IppePinfoLlrReadCmd(const ReadRequest& request, U64 dmaAddr);
};

/// The sniff profile of every mirror code.
struct IppdMirrorCodeToCmdReadCmd : ReadCmd {
  static constexpr U32 startIndex = 0;
  static constexpr U32 numEntries = 512;

  IppdMirrorCodeToCmdReadCmd(const ReadRequest& request, U64 dmaAddr);
};

struct IppdStatSampleCodeToCmdReadCmd : ReadCmd {
  IppdStatSampleCodeToCmdReadCmd(const ReadRequest& request, U16 code);
  void decode(std::span<U8> image) override;

  const U16 statisticsCode;
  U8 statisticsCmd = 0;
};

struct TxMirrorActionReadCmd : ReadCmd {
  explicit TxMirrorActionReadCmd(const ReadRequest& request);
  void decode(std::span<U8> image) override;

  std::map<U8, U64> profileById;
};

struct TxMirrorProfileMappingReadCmd : ReadCmd {
  explicit TxMirrorProfileMappingReadCmd(const ReadRequest& request);
  void decode(std::span<U8> image) override;

  std::map<U8, U16> txProfileGlobalIdMapping;
};

struct IreIntfBaseAddrConfigReadCmd : ReadCmd {
  explicit IreIntfBaseAddrConfigReadCmd(const ReadRequest& request);
  void decode(std::span<U8> image) override;

  U16 interfaceEgqPri0BaseAddr = 0;
  U16 interfaceEgqPri1BaseAddr = 0;
};

// The factories of the reads, with their constructors' arguments.
Pelto::Ptr<IhbSnifActProfileReadCmd> ihbSnifActProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr,
                                                                     SnifType type);
Pelto::Ptr<SnifActionTableReadCmd> snifActionTableReadCmdFactory(const ReadRequest& request, U64 dmaAddr,
                                                                 SnifType type);
Pelto::Ptr<SnifSysHeaderInfoTableReadCmd> snifSysHeaderInfoTableReadCmdFactory(const ReadRequest& request, U64 dmaAddr);
Pelto::Ptr<IhpLlMirrorProfileReadCmd> ihpLlMirrorProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr);
Pelto::Ptr<TxLlMirrorProfileReadCmd> txLlMirrorProfileReadCmdFactory(const ReadRequest& request, U64 dmaAddr);
Pelto::Ptr<IppePinfoLlrReadCmd> ippePinfoLlrReadCmdFactory(const ReadRequest& request, U64 dmaAddr);
Pelto::Ptr<IppdMirrorCodeToCmdReadCmd> ippdMirrorCodeToCmdReadCmdFactory(const ReadRequest& request, U64 dmaAddr);
Pelto::Ptr<IppdStatSampleCodeToCmdReadCmd> ippdStatSampleCodeToCmdReadCmdFactory(const ReadRequest& request, U16 code);
Pelto::Ptr<TxMirrorActionReadCmd> txMirrorActionReadCmdFactory(const ReadRequest& request);
Pelto::Ptr<TxMirrorProfileMappingReadCmd> txMirrorProfileMappingReadCmdFactory(const ReadRequest& request);
Pelto::Ptr<IreIntfBaseAddrConfigReadCmd> ireIntfBaseAddrConfigReadCmdFactory(const ReadRequest& request);

/// An accessor over an image that was read from a chip.
template <class Table>
Table viewOf(ChipType chipType, std::span<U8> image) {
  return Table(chipType, image.data(), static_cast<U16>(image.size()), true, 0);
}

}  // namespace Hardware::Duve::Mivo
