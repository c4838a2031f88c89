// Output names on the host: links followed only when they are the user's own, and the new file
// beside a regular one that is renamed over it at the end.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {
// As many links as the host itself follows in one path.
constexpr int MostLinks = 40;
// Leaves room in a file name for the new file's dot and suffix.
constexpr std::size_t LongestNewStem = 200;

#ifdef O_PATH
constexpr int DirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // needs no read permission
#else
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens the directory part of path (relative to at) and gives the last component.
int OpenDirectoryOf(int at, const std::string& path, UniqueFd& directory, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  std::string part = ".";
  name = path;
  if (slash != std::string::npos) {
    part = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  if (name.empty()) name = ".";  // "dir/" names the directory itself
  const int fd = ::openat(at, part.c_str(), DirectoryFlags);
  if (fd < 0) return errno;
  directory.Reset(fd);
  return 0;
}

int ReadLink(int directory, const std::string& name, std::string& target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      target = buffer.empty() ? std::string(".") : buffer;
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows the user's own links from path to what they lead to; st holds what is there.
int Resolve(const std::string& path, UniqueFd& directory, std::string& name, struct stat& st, bool& exists) {
  if (const int error = OpenDirectoryOf(AT_FDCWD, path, directory, name)) return error;
  for (int links = 0;; ++links) {
    if (::fstatat(directory.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    exists = true;
    if (!S_ISLNK(st.st_mode)) return 0;
    // A link of someone else's (planted in a shared directory, say) is not followed.
    if (st.st_uid != ::geteuid() || links == MostLinks) return ELOOP;
    std::string target;
    if (const int error = ReadLink(directory.Get(), name, target)) return error;
    UniqueFd next;
    if (const int error = OpenDirectoryOf(directory.Get(), target, next, name)) return error;
    directory = std::move(next);
  }
}

// Six letters or digits, different on every call in any process.
std::string UniqueSuffix() {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= static_cast<std::uint64_t>(::getpid()) << 40;
  seed *= 0x9E3779B97F4A7C15ULL;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    seed ^= seed >> 29;
    seed *= 0xBF58476D1CE4E5B9ULL;
    suffix += Letters[(seed >> 32) % (sizeof Letters - 1)];
  }
  return suffix;
}

// The new file gets the old one's owner where the host allows it (root may; others may keep
// their own group), and its mode, so that a private file never turns readable.
int KeepOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    (void)::fchown(fd, old.st_uid, old.st_gid);  // not allowed for others' files: kept as ours
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}
}  // namespace

int OutputFile::OpenInPlace(int flags) {
  const int fd = ::openat(Directory.Get(), Name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  File.Reset(fd);
  return 0;
}

int OutputFile::CreateBeside() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    NewName = "." + Name.substr(0, LongestNewStem) + "." + UniqueSuffix();
    const int fd =
        ::openat(Directory.Get(), NewName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      File.Reset(fd);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  NewName.clear();
  return error;
}

int OutputFile::Open(const std::string& path, bool keepOld) {
  Discard();
  struct stat st {};
  bool exists = false;
  if (const int error = Resolve(path, Directory, Name, st, exists)) return error;
  if (exists && S_ISDIR(st.st_mode)) return EISDIR;
  // A FIFO or a device: opened without waiting for a reader, written without blocking.
  if (exists && !S_ISREG(st.st_mode)) return OpenInPlace(O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (keepOld) return OpenInPlace(exists ? O_WRONLY : O_WRONLY | O_CREAT | O_EXCL);
  const int error = CreateBeside();
  if (error == 0) {
    if (!exists) return 0;
    const int kept = KeepOwnerAndMode(File.Get(), st);
    if (kept != 0) Discard();
    return kept;
  }
  // A directory that takes no new file: the old file is rewritten in place, as it always was.
  if (exists && (error == EACCES || error == EPERM)) return OpenInPlace(O_WRONLY | O_TRUNC);
  return error;
}

int OutputFile::Commit(const std::function<int(int)>& close) {
  if (!File) return 0;
  const int closed = close(File.Release()) == 0 ? 0 : errno;
  if (NewName.empty()) return closed;
  int error = closed;
  if (error == 0 && ::renameat(Directory.Get(), NewName.c_str(), Directory.Get(), Name.c_str()) != 0) error = errno;
  if (error == 0) {
    NewName.clear();
  } else {
    Discard();
  }
  return error;
}

void OutputFile::Discard() {
  File.Reset();
  if (NewName.empty()) return;
  (void)::unlinkat(Directory.Get(), NewName.c_str(), 0);  // nothing more can be done about it
  NewName.clear();
}
