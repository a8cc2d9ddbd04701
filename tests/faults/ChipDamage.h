#pragma once

class TestSwitch;

// The chip damage of the settled restart: the tables of every reported block are first taken out of the chips, all
// but what the blocks' rewrites leave on purpose, so that the report shows that it repairs, not only that it leaves
// alone, and an owner that a rewrite forgets shows.

namespace Faults {

/// Takes out of every present FAP, as parity errors would, the tables of every block that the settled restart reports
/// and every TCAM entry, but for what no rewrite writes again on purpose.
void damageReportedBlocks(TestSwitch& sw);

}  // namespace Faults
