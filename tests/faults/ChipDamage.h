#pragma once

class TestSwitch;

// The chip damage of the settled restart: what a parity report of every block must write again is first taken out of
// the chips, so that the report shows that it repairs, not only that it leaves alone.

namespace Faults {

/// A switch whose oldest FAP is a Jericho handles chip faults by interrupt, and has no parity handlers. The FAPs that
/// are there when the agent starts decide, and the toggle that has interrupts rewrite in their place.
bool hasParityHandlers(TestSwitch& sw);

/// Takes out of every present FAP, as parity errors would, what a parity report of every block must write again.
void damageWhatParityRepairs(TestSwitch& sw);

}  // namespace Faults
