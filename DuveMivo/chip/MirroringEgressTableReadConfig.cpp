/*
 * Prints three egress mirroring tables of one FAP as text, core by core, from data that the read
 * commands have brought in. The constructor names the command types to the base class, and
 * `deliver` formats the tables in a fixed order. Each formatter hands a title, columns and a row
 * callback to `dump`, which owns the loops over cores and rows. A profile that is missing from the
 * action or mapping data still gets its row, decoded from zero.
 */
#include "DuveMivo/chip/MirroringEgressTableReadConfig.h"

#include "DuveMivo/chip/MirroringTypes.h"
#include "DuveMivo/registers/Etpp.h"
#include "platform/entities/DuveStatus.h"

namespace Hardware::Duve::Mivo {
namespace {

// Both `offset` and `width` must stay below 64, or the shifts are undefined. For example, bits(43,
// 3, 3) shifts 43 down to 5 and keeps its low three bits, 5.
constexpr U64 bits(U64 value, U32 offset, U32 width) { return value >> offset & ((U64{1} << width) - 1); }

/// 0 for a profile that was not read.
template <class Value>
U64 valueOf(const std::map<U8, Value>& byProfile, U32 profile) {
  // The narrowing to the map's key type loses nothing, since callers pass profiles below 8.
  const auto found = byProfile.find(static_cast<U8>(profile));
  return found == byProfile.end() ? 0 : found->second;
}

}  // namespace

MirroringEgressTableReadConfig::MirroringEgressTableReadConfig(Inputs inputs)
    : ReadConfig(std::move(inputs),
                 {CmdType::readTxLlMirrorProfile, CmdType::readTxMirrorAction, CmdType::readTxMirrorProfileMapping}) {}

void MirroringEgressTableReadConfig::readTxMirrorAction(const Ring& ring) {
  issuePerCore(ring, [](const ReadRequest& request, U8) {
    return std::vector<Pelto::Ptr<ReadCmd>>{txMirrorActionReadCmdFactory(request)};
  });
}

void MirroringEgressTableReadConfig::deliver() {
  doDumpRawTxLlMirrorProfile();
  doDumpRawTxMirrorAction();
  doDumpRawTxMirrorProfileMapping();
}

void MirroringEgressTableReadConfig::dump(std::string_view title, const std::vector<Column>& columns, U32 rowCount,
                                          const std::function<Pelto::String(U8, U32)>& row) const {
  Pelto::String heading;
  Pelto::String separator;
  for (const Column& column : columns) {
    // Chosen before either string grows, so heading and separator get the same gap: none before
    // the first column, a tab before each later one.
    const char* gap = separator.empty() ? "" : "\t";
    heading += gap + fmt::format("{:<{}}", column.heading, column.width);
    separator += gap + Pelto::String(column.width, '-');
  }
  answer(Qel::format("\n{}\n", title));
  for (U8 core = 0; core < coreCount(); ++core) {
    answer(Qel::format("\n{}.{}\n{}\n{}\n", duveStatus().fapName(fapId()), core, heading, separator));
    for (U32 index = 0; index < rowCount; ++index) {
      // The newline is added here, so a row callback returns its line without one.
      answer(row(core, index) + "\n");
    }
  }
}

void MirroringEgressTableReadConfig::doDumpRawTxLlMirrorProfile() const {
  std::vector<Column> columns{{"Offset", 6}};
  for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
    columns.push_back({Qel::format("VID({})", vid), 6});
  }
  dump("Tx Port Mirroring Profile Table (ETPPB_VID_MIRROR_PROFILE_TABLE)", columns,
       CliShowConstants::txLlMirrorProfileCount, [this](U8 core, U32 port) {
         const U32 profiles =
             viewOf<TxLlMirrorProfile>(chipType(), entry(txLlMirrorProfileRegion(core), port)).outPortMirrorProfile();
         Pelto::String row = Qel::format("{:6}", port);
         for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
           // One word packs a 3-bit profile per VID index. With 0x3A, index 0 gives 2 and index 1
           // gives 7.
           row += Qel::format("\t{:6}", bits(profiles, vid * txMirrorProfileBits, txMirrorProfileBits));
         }
         return row;
       });
}

/// Each profile is decoded by the fields of the FAP's chip. A chip that keeps a 3-bit probability index in place of the
/// 32-bit probability shows the index, and its 2-bit crop field as it holds it.
void MirroringEgressTableReadConfig::doDumpRawTxMirrorAction() const {
  dump("Tx Mirror Action Table (ETPPB_MIRROR_ACTION_TABLE)",
       {{"Mirror Action Profile", 21},
        {"Probablity", 10},
        {"Crop Packet", 11},
        {"Append Original FTMH", 20},
        {"Recycle Cmd (Mirror Profile)", 28}},
       txMirrorProfileCount, [this](U8 core, U32 profile) {
         TxMirrorAction::WithStorage actions(chipType());
         // The raw word goes into a local register image of this chip type, so that the accessors
         // below pick the right fields.
         actions.profileByIdIs(profile, valueOf(txMirrorActionInfo(core).profileById, profile));
         const U32 probability = actions.isMirrorProbabilityValid() ? actions.mirrProbabilityById(profile)
                                                                    : actions.mirrProbabilityByIdx(profile);
         // These widths repeat those of the columns above and must change with them; "0x" and
         // eight digits fill the 10 of the probability.
         return Qel::format("{:21}\t0x{:08x}\t{:11}\t{:20}\t{:28}", profile, probability,
                            actions.mirrCropPacketById(profile), actions.mirrAppendOriginalFtmhById(profile),
                            actions.mirrRecycleCmdById(profile));
       });
}

void MirroringEgressTableReadConfig::doDumpRawTxMirrorProfileMapping() const {
  constexpr U32 mirrorCodeBits = 9;
  dump("Tx Mirror Profile Mapping Table (IPPE_RECYC_MRR_PROFILE_MAPPING)",
       {{"Recycle Cmd (Mirror Profile)", 28}, {"Mirror Code", 11}}, txMirrorProfileCount, [this](U8 core, U32 profile) {
         const U64 code = valueOf(txMirrorProfileMappingInfo(core).txProfileGlobalIdMapping, profile);
         // Only the low nine bits are shown, so 0x205 prints as 5.
         return Qel::format("{:28}\t{:11}", profile, bits(code, 0, mirrorCodeBits));
       });
}

}  // namespace Hardware::Duve::Mivo
