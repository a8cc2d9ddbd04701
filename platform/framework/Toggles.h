#pragma once

#include "platform/framework/Types.h"

namespace VeskToggles {

/// Whether a feature toggle is on; the first answer holds for the life of the process. `file` is a JSON object of
/// toggle names and booleans, in the directory `VESK_TOGGLE_DIR` or else /etc/vesk/toggles. A file that is missing,
/// malformed or silent on the toggle gives `byDefault`.
bool getToggleState(const Pelto::String& file, const Pelto::String& name, bool byDefault = true);

}  // namespace VeskToggles
