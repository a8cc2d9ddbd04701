#pragma once

#include <optional>
#include <string>

/// What tshark prints on standard output of a capture file read with these options, or nothing when tshark is not
/// installed. A test then skips with `tsharkMissing`. Fails the test when tshark does not end well.
std::optional<std::string> tshark(const std::string& file, const std::string& options);

inline constexpr const char* tsharkMissing = "tshark is not installed; tools/install-packages installs it";
