// Work done by another user: a child process that drops to "nobody" first, since the tests run as
// root in CI and root passes every permission check.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// True when this process may become another user (it runs as root).
inline bool CanRunAsAnotherUser() { return ::geteuid() == 0; }

// Runs work in a child as user nobody; returns its result (0-254), or -1 when the child could not
// drop to that user or did not end normally.
inline int RunAsUnprivilegedUser(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
    ::_exit(work() & 0xFF);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}
