/*
 * Makes the accessor classes known to the platform by name and creates them on request. During
 * static initialisation `family` builds one CatalogueEntry for each listed class, and each entry
 * adds itself to the catalogue. stringObj() later finds an entry by name and has its factory build
 * an accessor that carries its own image. Lookups depend on that initialisation, so static
 * initialisers in other files cannot count on finding a class.
 */
#include "DuveMivo/registers/DuveMivoMetaInfo.h"

#include <vector>

#include "DuveMivo/registers/SheetCheck.h"
#include "platform/framework/Assert.h"

namespace Hardware {
namespace MetaInfo {
namespace {

/// Shows a description to the platform.
class CatalogueEntry final : public AsicUtils::AccessorClass {
 public:
  using Factory = std::shared_ptr<AsicUtils::BcmAsicBase> (*)(ChipType, U8);

  // The catalogue is given this very object, so an entry must stay where it was built. Both
  // members are set before the call, so the entry can already answer queries when it is added.
  CatalogueEntry(const Description& description, Factory factory) : description_(description), factory_(factory) {
    AsicUtils::Catalogue::add(*this);
  }

  std::string_view name() const override { return description_.name; }
  bool isTable() const override { return description_.isTable; }
  bool isExactMatch() const override { return description_.isExactMatch; }
  U32 variantCount(ChipType chipType) const override { return description_.variantCount(chipType); }

  std::shared_ptr<AsicUtils::BcmAsicBase> create(ChipType chipType, U8 variant) const override {
    return factory_(chipType, variant);
  }

  std::vector<AsicUtils::FieldInfo> fields(ChipType chipType) const override {
    std::vector<AsicUtils::FieldInfo> result;
    const U8 slot = slotOf(chipType);
    for (const Field& field : description_.fields) {
      // A field without a placement on this chip is left out, so the list can be shorter than the
      // class's rows.
      if (field.layout.hasSlot(slot)) {
        const Layout& layout = field.layout[slot];
        result.push_back({field.stem, field.hardwareName, field.id, layout.offset, layout.width, field.readOnly});
      }
    }
    return result;
  }

  // The table entry varies fastest and the variant slowest: two variants, two identifiers, one
  // array element and 1024 entries give 4096 positions. A chip that lacks the class has no
  // variants, so the result is empty.
  std::vector<AsicUtils::Position> positions(ChipType chipType) const override {
    std::vector<AsicUtils::Position> result;
    const Sheet& sheet = description_.sheet;
    const U8 slot = slotOf(chipType);
    for (U8 variant = 0; variant < variantCount(chipType); ++variant) {
      for (const U16 identifier : identifiers(chipType)) {
        for (U16 arrayIndex = 0; arrayIndex < sheet.arrayElements; ++arrayIndex) {
          for (U32 tableEntry = 0; tableEntry < sheet.entries[slot]; ++tableEntry) {
            result.push_back({variant, identifier, arrayIndex, tableEntry});
          }
        }
      }
    }
    return result;
  }

  std::optional<AsicUtils::SchanAddress> address(ChipType chipType,
                                                 const AsicUtils::Position& position) const override {
    return description_.address(chipType, position);
  }

  bool recognises(ChipType chipType, std::span<const U8> image) const override {
    // Classes without tags are ruled out first, since the description would accept any image for
    // them. Variant 0 stands for all, because further variants share its layout.
    return isExactMatch() && description_.recognises(chipType, image.data(), static_cast<U16>(image.size()), 0);
  }

 private:
  std::vector<U16> identifiers(ChipType chipType) const {
    const Sheet& sheet = description_.sheet;
    // Stopping at the instance count leaves out the spare identifier, which would otherwise list a
    // sole instance twice.
    const U16 limit = sheet.perPort == PortBlock::none ? sheet.route[slotOf(chipType)].count : macPortLimit;
    std::vector<U16> result;
    for (U16 identifier = 0; identifier < limit; ++identifier) {
      // MAC port numbers can have gaps, so each candidate is kept only if it has an address. The
      // probe uses variant 0, and positions() applies the result to every variant.
      if (address(chipType, {.identifier = identifier})) {
        result.push_back(identifier);
      }
    }
    return result;
  }

  // Held by reference, which works because each description is a static constexpr member of its
  // accessor class.
  const Description& description_;
  Factory factory_;
};

template <class Class>
std::shared_ptr<AsicUtils::BcmAsicBase> create(ChipType chipType, U8 variant) {
  // These checks run at compile time when the template is instantiated, so listing a class in
  // `family` is what subjects its sheet to them here.
  static_assert(stemsFollowHardwareNames(Class::description));
  static_assert(fieldsLieInsideTheImage(Class::description));
  static_assert(coversItsChips(Class::description.sheet));
  return std::make_shared<typename Class::WithStorage>(chipType, variant);
}

template <class... Classes>
struct Family {
  // Expands to one entry for each class, built in place in the order of the list, so the address
  // each one registers stays valid.
  CatalogueEntry entries[sizeof...(Classes)] = {{Classes::description, create<Classes>}...};
};

const Family<CdmacRsvMask, CdmacRxMaxSize, CfgMapSniffToMirrorAction, CfgMapStackActionProfileIdx,
             CfgMirrorActionNullProfile, CfgPemEsemDefaultResultProfile, CfgStackMirrorActionProfile,
             CgmMirrorRjctActionRegister, CgmMirrorRjctActionTable, CgmMirrorRjctReasonMask, CgmMirrorRjctReasonMask2,
             CgmMirrorRjctSettings, ClmacRxMaxSize, ClportMacRsvMask, EgressLlvpTable, EgressOamLifDb,
             EgressProtocolMap, EsemSnmpDestDb, EsemSnmpSrcDb, EtppaMappingOutlifProfile, EtppaPerPortTable,
             EtppaPphBaseFieldsCg2, EtppaPrpPortAttributes, EtppcTerminationPortAttributes, EventorEvpckHeaderStack,
             EventorEvpckHeaderStackSize, EventorEvpckHeaderTimestampSel, EventorMainMemBankType, EventorPipeSelector,
             EventorRxEvpckHeaderStackSize, EventorRxMainBufferThreshold, EventorRxToTxMap, EventorRxiEnable,
             EventorSpaceRegions, EventorTransmitHeaderStack, EventorTransmitHeaderStackSize,
             EventorTxContextQueueMaxSize, EventorTxContextQueueTimeout, EventorTxContextQueueType,
             EventorTxEngDummyPattern, FwdActProfileTable, Gen5EtppaOutPerPortTable, IhbSnifActProfile,
             IhpLlMirrorProfile, IppaVttTrapStrengths0, IppdMirrorCodeToCmd, IppdStatSampleCodeToCmd,
             IppeFilteringActionProfiles, IppeLlrLlvp, IppeLlrPtcTable, IppePinfoLlr, IppfVttTrapStrengths0, IreCtxtMap,
             IreIntfConfig, MirrQpToChannelMap, SnifActionTable, SnifSysHeaderInfoTable, SnoopCodeToCmd,
             TunnelEncapQosMapTable, TxLlMirrorProfile, TxMirrorAction, TxMirrorProfileMapping>
    family;

}  // namespace
}  // namespace MetaInfo

std::shared_ptr<AsicUtils::AsicBase> stringObj(const Pelto::String& name, ChipType chipType, U8 variant) {
  const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(name);
  // The lookup gives a null pointer for an unknown name, so this has to come before the call to
  // create(). The quoted condition is only text for the report; the test is on accessorClass.
  QEL_ASSERT_AS(accessorClass, "objMapIter != objMap.end()", "invalid name given: " << name);
  return accessorClass->create(chipType, variant);
}

// The set is unordered, so code that walks it must not depend on the order of the blocks.
const std::unordered_set<Block> DuveMivoMetaInfo::blocksForParityHandling = {Block::epni, Block::etppa, Block::etppb,
                                                                             Block::ippe};

}  // namespace Hardware
