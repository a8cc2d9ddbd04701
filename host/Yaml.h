#pragma once

#include "platform/framework/Value.h"

namespace Host {

/// Each value knows its line; that of a map's member is the line of its key. Throws `Qel::ValueError`.
Qel::Value parseYaml(const Pelto::String& text);

Pelto::String toYaml(const Qel::Value& value);

}  // namespace Host
