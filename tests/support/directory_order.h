// The order in which the host lists a directory: the order the Catalogue must keep.
#pragma once

#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

// Entry names in the order readdir gives them, without "." and "..".
inline std::vector<std::string> DirectoryOrder(const std::filesystem::path& dir = ".") {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (const dirent* e = d ? ::readdir(d) : nullptr) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) ::closedir(d);
  return names;
}
