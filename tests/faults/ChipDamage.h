#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Types.h"

class TestSwitch;

// The chip damage before a parity report: every owner's entries of the reported blocks' tables are first spoilt in the
// chips, with values that differ from theirs in every field, all but what the blocks' rewrites leave on purpose, so
// that the report shows that it repairs, not only that it leaves alone, and an owner that a rewrite forgets shows.

namespace Faults {

/// An entry at a place that no port holds, of the RX or the TX mirror profiles, spoilt as the answers read it: its FAP
/// by name, core and FAP port, its table and key as `sim/chip` names them, and the value that the spoil left in its
/// field.
struct SpoiltPlace {
  std::string fap;
  U64 core = 0;
  U64 fapPort = 0;
  std::string table;
  std::string key;
  std::string field;
  U64 value = 0;
};

/// Takes out of every present FAP, as parity errors would, the tables of every block that the settled restart reports
/// and every TCAM entry, but for what no rewrite writes again on purpose. It also spoils, as the mirroring answers
/// read them, the port mirror profiles at VLAN index 0 of the places of each core that no port holds, which a rewrite
/// writes again only where the agent wrote since the FAP came (a place that a port left): the answers must list every
/// port that the chip mirrors whatever such a place holds. Those are returned.
std::vector<SpoiltPlace> damageReportedBlocks(TestSwitch& sw);

/// Before the damage, in turn for each block whose tables the views of the chips read: spoils, in every present FAP,
/// the entries of the block's tables that the ports of each core but the first lead to, as the damage spoils them,
/// calls `check` with the block, and writes them back as they were. A view that reads one core's tables for the ports
/// of another, or takes from the agent's belief what such a table decides, then answers otherwise than the chips.
void spoilViewedBlocksInTurn(TestSwitch& sw, const std::function<void(int block)>& check);

struct ChipFault;
/// The steps that play a chip fault of a sequence: the spoil, in which, of each of the block's tables, the entries
/// that the chip holds for some owner, that the block's rewrite does not leave and that the ports of one core lead to
/// (the core drawn with the fault's draw among those that hold a port), or where there are none one entry drawn from
/// all that it holds so, are spoilt (the TCAM's keys and actions all go); and the report that follows it once the
/// spoil has stood a while, in which the block reports its parity error, with the interrupt of its rewrite.
struct ChipFaultPlay {
  /// Each a map of a patch.
  std::vector<std::string> spoil;
  std::string report;

  std::string spoilStep() const;
  std::string reportStep() const;
  /// The two as one step, which applies the spoil and the report with no settling between them.
  std::string wholeStep() const;
};
ChipFaultPlay chipFaultPlayed(TestSwitch& sw, const ChipFault& fault);

}  // namespace Faults
