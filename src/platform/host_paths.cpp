// Resolving typed directory parts and output names against the host's own spelling.
#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/host_handles.h"
#include "platform/name_pattern.h"

namespace {

// An empty path means the current directory, the same form ResolveHostDirectory starts from. stat
// follows links, so a link to a directory counts as one, and a failed stat counts as no directory.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a link whose target is gone still counts as an existing
// name.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The first entry of directory (a resolved part) that differs from name only in letter case and
// passes keep; nothing when there is none or the directory cannot be read (error set).
template <typename Keep>
std::optional<std::string> FindOtherCase(const std::string& directory, std::string_view name, Keep&& keep, int& error) {
  const UniqueDir parent(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!parent) {
    error = errno;
    return std::nullopt;
  }
  // Names are joined to directory directly, so it must be empty or end in "/". The host's listing
  // order decides which of several matches wins.
  while (const dirent* entry = ::readdir(parent.get())) {
    if (SameNameIgnoringCase(name, entry->d_name) && keep(directory + entry->d_name)) return entry->d_name;
  }
  error = ENOENT;
  return std::nullopt;
}

}  // namespace

// With "data/Sub" on the host, typed "DATA\SUB" grows path from "" to "data/" and then
// "data/Sub/".
std::optional<std::string> ResolveHostDirectory(std::string_view typed, int& error) {
  std::string path;
  std::size_t pos = 0;
  if (!typed.empty() && (typed[0] == '/' || typed[0] == '\\')) {
    path = "/";
    pos = 1;
  }
  while (pos < typed.size()) {
    std::size_t end = typed.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = typed.size();
    const std::string component(typed.substr(pos, end - pos));
    pos = end + 1;
    if (component.empty()) continue;
    // The typed spelling is tried first, so where "DATA" and "data" both exist, "DATA" stays
    // "DATA".
    if (IsDirectory(path + component)) {
      path += component + "/";
      continue;
    }
    const std::optional<std::string> found = FindOtherCase(path, component, IsDirectory, error);
    if (!found) return std::nullopt;
    path += *found + "/";
  }
  return path;
}

std::string ResolveOutputName(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
  const std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (file.empty()) return std::string(name);
  int error = 0;
  const std::optional<std::string> host = ResolveHostDirectory(directory, error);
  if (!host) return std::string(name);
  std::string given = *host + std::string(file);
  if (Exists(given)) return given;
  const auto notDirectory = [](const std::string& path) { return !IsDirectory(path); };
  if (const std::optional<std::string> other = FindOtherCase(*host, file, notDirectory, error)) return *host + *other;
  // Only the directory part changes for a new file: "OUT/New.txt" becomes "out/New.txt" when just
  // "out" exists.
  return given;
}
