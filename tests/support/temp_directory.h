// Private temporary directories for tests that touch files, and whole-file reads and writes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory of its own (mkdtemp), removed with everything in it at the end.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("kelvanor-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    Root = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& Path() const { return Root; }

 private:
  std::filesystem::path Root;
};

// A fresh directory made current for the life of the object; the old one is current again after.
class InTempDirectory {
 public:
  explicit InTempDirectory(const std::string& tag) : Dir(tag), Old(std::filesystem::current_path()) {
    std::filesystem::current_path(Dir.Path());
  }
  ~InTempDirectory() { std::filesystem::current_path(Old); }
  InTempDirectory(const InTempDirectory&) = delete;
  InTempDirectory& operator=(const InTempDirectory&) = delete;
  const std::filesystem::path& Path() const { return Dir.Path(); }

 private:
  TempDirectory Dir;
  std::filesystem::path Old;
};
