#pragma once

#include "platform/framework/Value.h"

namespace Host {

/// Each value knows its line; that of a map's member is the line of its key. Throws `Qel::ValueError`.
Qel::Value parseYaml(const Pelto::String& text);

Pelto::String toYaml(const Qel::Value& value);

/// `text` as a scalar that reads back as it is: as `toYaml` writes it if every character may stand raw in YAML, and
/// otherwise double-quoted, with escapes. A byte that is not UTF-8 reads back as U+FFFD, as in JSON.
Pelto::String toYamlScalar(const Pelto::String& text);

/// `text` as a literal block, indented by two, where the block reads back as it is, and otherwise double-quoted, with
/// escapes; ends with a newline.
Pelto::String toYamlBlock(const Pelto::String& text);

}  // namespace Host
