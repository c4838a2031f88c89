// A private print scheduler that stops answering: its process is stopped (SIGSTOP) for as long as
// the object lives, and continued before anything else may try to end it.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <fstream>

#include "support/private_scheduler.h"

inline pid_t SchedulerPid(const PrivateScheduler& scheduler) {
  std::ifstream in(scheduler.Spool().parent_path() / "state/cupsd.pid");
  pid_t pid = 0;
  return (in >> pid) && pid > 0 ? pid : 0;
}

class FrozenScheduler {
 public:
  explicit FrozenScheduler(const PrivateScheduler& scheduler) : Pid(SchedulerPid(scheduler)) {
    if (Pid > 0) Frozen = ::kill(Pid, SIGSTOP) == 0;
  }
  ~FrozenScheduler() { Thaw(); }
  FrozenScheduler(const FrozenScheduler&) = delete;
  FrozenScheduler& operator=(const FrozenScheduler&) = delete;

  bool IsFrozen() const { return Frozen; }
  void Thaw() {
    if (Frozen) ::kill(Pid, SIGCONT);
    Frozen = false;
  }

 private:
  pid_t Pid = 0;
  bool Frozen = false;
};
