#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

class DuveMivoCmdRingSm;
class DuveMivoSchanCmd;

/// Decodes a completed read into the read-back that its request number names, counts it down there, and returns the
/// number. A command that is no read, or that no read-back is waiting for, is fatal.
U16 decodeCompletedRead(const DuveMivoCmdRingSm& cmdRingSm, const DuveMivoSchanCmd& cmd);

}  // namespace Hardware::Duve::Mivo
