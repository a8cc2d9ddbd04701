/*
 * Runs tshark through the shell, keeping a missing tool (no value) apart from a failed run (a
 * recorded test failure and a string).
 */
#include "tests/support/Tshark.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

std::optional<std::string> tshark(const std::string& file, const std::string& options) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  // Its warnings, such as one for running as root, go to standard error.
  const std::string command = "tshark -n -r '" + file + "' " + options + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string output;
  // A line over 511 characters arrives in pieces, which appending joins again.
  for (char line[512]; fgets(line, sizeof line, pipe) != nullptr;) {
    output += line;
  }
  // A nonzero exit status fails the test without ending it, so the caller still gets the output.
  EXPECT_EQ(pclose(pipe), 0) << command << '\n' << output;
  return output;
}
