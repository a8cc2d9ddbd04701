#pragma once

#include <string>

class TestSwitch;

// The chip damage before a parity report: every owner's entries of the reported blocks' tables are first spoilt in the
// chips, with values that differ from theirs in every field, all but what the blocks' rewrites leave on purpose, so
// that the report shows that it repairs, not only that it leaves alone, and an owner that a rewrite forgets shows.

namespace Faults {

/// Takes out of every present FAP, as parity errors would, the tables of every block that the settled restart reports
/// and every TCAM entry, but for what no rewrite writes again on purpose.
void damageReportedBlocks(TestSwitch& sw);

struct ChipFault;
/// The step that plays a chip fault of a sequence: an entry of each of the block's tables, drawn with the fault's draw
/// from those that the chip holds for some owner and the block's rewrite does not leave, is spoilt (the TCAM's keys and
/// actions all go), and then the block reports its parity error, with the interrupt of its rewrite.
std::string chipFaultPlayed(TestSwitch& sw, const ChipFault& fault);

}  // namespace Faults
