// Host calls that may block past any time of their own (a library waiting on a print scheduler
// that stopped answering) run on a thread of their own, while the program waits for them through
// its waiter, where Ctrl-C and the ending signals still act.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class HostWaiter;

class HostCallThread {
 public:
  HostCallThread() = default;
  // A call still running is left to end on its own.
  ~HostCallThread();
  HostCallThread(const HostCallThread&) = delete;
  HostCallThread& operator=(const HostCallThread&) = delete;

  // Runs call there and waits for it (through waiter when there is one). True once it has
  // returned; false when the time ran out first, or when a call left earlier still runs. A call
  // that is left goes on alone, so whatever it uses it must own. Throws what the waiter throws
  // (ProgramExit), leaving the call in the same way.
  bool Run(std::function<void()> call, HostWaiter* waiter, std::chrono::milliseconds limit);

 private:
  struct Shared;
  static void Serve(const std::shared_ptr<Shared>& shared);
  bool Start();
  void WaitForDone(HostWaiter* waiter, std::chrono::milliseconds left);

  std::shared_ptr<Shared> State;
  std::thread Worker;
  std::uint64_t Posted = 0;
  bool CallLeft = false;  // a call that did not return in time still runs
};
