#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/framework/Assert.h"

/// A new directory that goes, with all that is in it, when this does.
class TemporaryDirectory {
 public:
  TemporaryDirectory() { QEL_ASSERT(mkdtemp(path_.data()), path_); }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() { std::filesystem::remove_all(path_); }

  const std::string& path() const { return path_; }

  /// Answers the file's path.
  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ + "/" + name) << content;
    return path_ + "/" + name;
  }

 private:
  std::string path_ = std::filesystem::temp_directory_path() / "duve-test-XXXXXX";
};
