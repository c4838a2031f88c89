// The directory search on a POSIX host: one readdir pass, wildcard names matched without regard
// to ASCII case, directory components resolved the same way.
#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/name_pattern.h"

struct SearchState {
  DIR* Directory = nullptr;
  std::string Pattern;
  ~SearchState() {
    if (Directory != nullptr) closedir(Directory);
  }
};

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part resolved on the host: each component as typed when it exists, otherwise the
// first entry of its parent that names a directory in another letter case. Nothing on failure.
std::optional<std::string> ResolveDirectory(std::string_view typed, int& error) {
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
    if (IsDirectory(path + component)) {
      path += component + "/";
      continue;
    }
    DIR* parent = ::opendir(path.empty() ? "." : path.c_str());
    if (parent == nullptr) {
      error = errno;
      return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(parent)) {
      if (SameNameIgnoringCase(entry->d_name, component) && IsDirectory(path + entry->d_name)) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(parent);
    if (!found) {
      error = ENOENT;
      return std::nullopt;
    }
    path += *found + "/";
  }
  return path;
}

}  // namespace

void FindFirstMatch(std::string_view fileSpec, std::uint16_t, MatchRecord& match) {
  // A drive names no host directory.
  if (fileSpec.size() >= 2 && fileSpec[1] == ':') {
    match.Status = ENOENT;
    return;
  }
  const std::size_t cut = fileSpec.find_last_of("/\\");
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : fileSpec.substr(0, cut + 1);
  const std::string_view pattern = cut == std::string_view::npos ? fileSpec : fileSpec.substr(cut + 1);
  int error = 0;
  const std::optional<std::string> host = ResolveDirectory(directory, error);
  if (!host) {
    match.Status = error;
    return;
  }
  auto state = std::make_shared<SearchState>();
  state->Pattern = pattern;
  state->Directory = ::opendir(host->empty() ? "." : host->c_str());
  if (state->Directory == nullptr) {
    match.Status = errno;
    return;
  }
  // A failed call leaves the record as it was, the status aside.
  MatchRecord attempt = match;
  attempt.State = std::move(state);
  attempt.HostDirectory = *host;
  FindNextMatch(attempt);
  if (attempt.Status == 0) {
    match = std::move(attempt);
  } else {
    match.Status = attempt.Status;
  }
}

void FindNextMatch(MatchRecord& match) {
  SearchState* state = match.State.get();
  if (state == nullptr || state->Directory == nullptr) {
    match.Status = SearchExhausted;
    return;
  }
  const int dirFd = ::dirfd(state->Directory);
  errno = 0;
  while (const dirent* entry = ::readdir(state->Directory)) {
    if (!NameMatchesPattern(state->Pattern, entry->d_name)) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    match.Name = entry->d_name;
    match.Size = st.st_size;
    match.Time = static_cast<std::uint32_t>(st.st_mtime);
    match.Attribute = 0;
    match.Status = 0;
    return;
  }
  const int error = errno;
  ::closedir(state->Directory);
  state->Directory = nullptr;
  match.Status = error != 0 ? error : SearchExhausted;
}
