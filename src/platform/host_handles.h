// Owners of host handles: a descriptor or a directory stream is closed once, by whoever owns it.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : Fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.Fd, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return Fd; }
  explicit operator bool() const { return Fd >= 0; }
  int Release() { return std::exchange(Fd, -1); }
  // Closes what it holds without looking at the outcome: for paths that have already failed.
  void Reset(int fd = -1) {
    if (Fd >= 0) (void)::close(Fd);
    Fd = fd;
  }
  // Closes and says how it went: 0, or the host's error number (a failed close can lose data).
  int Close() {
    if (Fd < 0) return 0;
    const int result = ::close(std::exchange(Fd, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int Fd = -1;
};

struct DirectoryCloser {
  void operator()(DIR* directory) const { (void)::closedir(directory); }
};
using UniqueDir = std::unique_ptr<DIR, DirectoryCloser>;
