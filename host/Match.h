#pragma once

#include "platform/framework/Value.h"

namespace Host {

/// The first place where `found` is not as `expected`: in words, at the line of the expected value that differs (0 if
/// it knows none); nothing if it is. Maps match as subsets, lists exactly, and null stands for absent.
std::optional<Qel::ValueError> findMismatch(const Pelto::String& path, const Qel::Value& expected,
                                            const Qel::Value& found);

/// A line of an expected answer that stands for any number of lines, none included.
inline constexpr std::string_view anyLines = "...";

/// The first line where the answer `found` to `command` is not as `expected`, in words; nothing if it is. The lines
/// must be the same, but for each `anyLines` of `expected`.
std::optional<Pelto::String> findAnswerMismatch(const Pelto::String& command, const Pelto::String& expected,
                                                const Pelto::String& found);

}  // namespace Host
