// How host calls that may block stay stoppable: they wait through a HostWaiter, which also watches
// the keyboard and the signals that end the program, and throws ProgramExit when one of them does.
#pragma once

#include <chrono>

class HostWaiter {
 public:
  virtual ~HostWaiter() = default;
  // Throws ProgramExit when the break key was pressed or an ending signal came; else returns.
  virtual void CheckStop() = 0;
  // Waits until fd is ready for events (poll's bits) or the timeout has passed (negative: none).
  // Returns poll's revents for fd, 0 when the time ran out. Throws like CheckStop.
  virtual short WaitReady(int fd, short events, std::chrono::milliseconds timeout) = 0;
};
