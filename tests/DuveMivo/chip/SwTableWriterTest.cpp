/*
 * Tests how several owners share one hardware table. Each owner has its own SwTable and fills it
 * through a SwTableWriter bound to a FAP, a chip type and, if wanted, masks of the fields it owns.
 * Fields are set through the arrow operator and published with add(); the chip then shows the bits
 * of all owners combined.
 */
#include "DuveMivo/chip/SwTableWriter.h"
#include "DuveMivo/registers/Etpp.h"
#include "DuveMivo/registers/Ipp.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

class SharedTableTest : public testing::Test {
 protected:
  SwTable& table(const std::string& name) { return *sw.entity<SwTable>("hardware/duve/shared-table/" + name); }

  void writeLlvp(FapId fap, U8 profile) {
    // The writer is destroyed on return but its entry stays. Another call for the same FAP
    // replaces the value, as 2 does with 7 below.
    SwTableWriter<EtppaPerPortTable> entry(llvp, fap, BCM88690_B0, {&EtppaPerPortTable::llvpProfileMask});
    entry->llvpProfileIs(profile);
    entry->portEmAccCmdIs(63);  // Not this owner's.
    // Index first, then instance: (3, 1) is the key '1,0,3'.
    entry.add(3, 1);
  }
  void expectPerPort(const std::string& fap, const std::string& entry) {
    sw.expect("{sim/chip/" + fap + "/EtppaPerPortTable: {'1,0,3': " + entry + "}}");
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0}, {name: Fap1, chip: BCM88690_B0}, {name: Fap2, chip: BCM88860_A0}]"};
  // Initialised through `sw`, so it has to be declared after it.
  SwTable& llvp = table("EgressPerPortConfig/DuveMivoLlvpFwdCode");
};

TEST_F(SharedTableTest, EachOwnersBitsComeAndGoWithItsEntry) {
  SwTableWriter<EtppaPerPortTable> termination(table("EgressPerPortConfig/DuveMivoTermCtx"), FapId(0), BCM88690_B0,
                                               {&EtppaPerPortTable::termContextPortProfileMask});
  // No field is set yet, and an entry without bits leaves the slot absent.
  termination.add(3, 1);
  expectPerPort("Fap0", "null");
  termination->termContextPortProfileIs(9);
  termination.add(3, 1);
  writeLlvp(FapId(0), 7);
  writeLlvp(FapId(0), 2);
  writeLlvp(FapId(1), 5);
  expectPerPort("Fap0", "{llvpProfile: 2, termContextPortProfile: 9, portEmAccCmd: 0}");

  // Removes this owner's bits on one FAP. The slot itself goes once the other owner's entry is
  // deleted too.
  llvp.removeEntriesForFap(FapId(0));
  expectPerPort("Fap0", "{llvpProfile: 0, termContextPortProfile: 9}");
  expectPerPort("Fap1", "{llvpProfile: 5}");
  termination.del(3, 1);
  expectPerPort("Fap0", "null");
}

TEST_F(SharedTableTest, ATableReachesTheAccessorClassOfItsChip) {
  SwTableWriter<EtppaPrpPortAttributes> prp(table("EgressPerPortConfig/DuveMivoFwdPrp"), FapId(2), BCM88860_A0,
                                            {&EtppaPrpPortAttributes::prpContextPortProfileMask});
  prp->prpContextPortProfileIs(11);
  prp.add(4, 0);
  SwTableWriter<IppeFilteringActionProfiles> filtering(table("FilteringActionProfiles/DuveMivo"), FapId(0),
                                                       BCM88690_B0);
  filtering->actionProfileSaMulticastFwdIs(7);
  filtering.addToEveryInstance(0);
  sw.expect(R"({
    sim/chip/Fap2/EtppaPrpPortAttributes: {'0,0,4': {prpContextPortProfile: 11}},
    sim/chip/Fap0/IppeFilteringActionProfiles:
      {'0,0,0': {actionProfileSaMulticastFwd: 7}, '1,0,0': {actionProfileSaMulticastFwd: 7}}})");
}

TEST_F(SharedTableTest, EntriesOutliveAChipUnlessAnotherTypeReplacesIt) {
  writeLlvp(FapId(1), 5);
  sw.patch("{sim/switch: {fap: {Fap1: null}}}");
  // The same chip type returns, so the kept entry is written to it again.
  sw.patch("{sim/switch: {fap: {Fap1: {chip: BCM88690_B0}}}}");
  expectPerPort("Fap1", "{llvpProfile: 5}");

  sw.patch("{sim/switch: {fap: {Fap1: null}}}");
  sw.patch("{sim/switch: {fap: {Fap1: {chip: BCM88850_A0}}}}");
  expectPerPort("Fap1", "null");
  // Another type clears the software side as well, so entries laid out for the old chip do not
  // reach the new one.
  EXPECT_TRUE(llvp.entry.empty());
  EXPECT_TRUE(llvp.entryMask.empty());
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
