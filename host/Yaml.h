#pragma once

#include "platform/framework/Value.h"

namespace Host {

/// Each value knows its line; that of a map's member is the line of its key. Throws `Qel::ValueError`, also at the
/// line of a byte that is not UTF-8.
Qel::Value parseYaml(const Pelto::String& text);

/// Reads back as `value` with a reader of YAML 1.1 or 1.2 alike: text as text, a number as a number. Text is plain
/// where it reads back so, and otherwise double-quoted, with escapes. A byte that is not UTF-8 reads back as U+FFFD, as
/// in JSON.
Pelto::String toYaml(const Qel::Value& value);

/// `text` as a scalar, as `toYaml` writes it.
Pelto::String toYamlScalar(const Pelto::String& text);

/// `text` as a literal block, indented by two, where the block reads back as it is, and otherwise double-quoted, with
/// escapes; ends with a newline.
Pelto::String toYamlBlock(const Pelto::String& text);

}  // namespace Host
