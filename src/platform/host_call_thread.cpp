// The thread that runs blocking host calls, and the program's wait for each of them.
#include "platform/host_call_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/host_handles.h"
#include "platform/host_wait.h"

// Owned by the program and the thread together, so that a thread left in a call still has it.
struct HostCallThread::Shared {
  std::mutex Mutex;
  std::condition_variable Wake;
  std::function<void()> Call;
  bool HasCall = false;
  bool Quit = false;
  std::uint64_t Done = 0;
  // One byte per finished call, for the program's wait to see.
  UniqueFd DoneRead, DoneWrite;
};

void HostCallThread::Serve(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  for (;;) {
    std::function<void()> call;
    {
      std::unique_lock<std::mutex> lock(s.Mutex);
      s.Wake.wait(lock, [&] { return s.HasCall || s.Quit; });
      if (!s.HasCall) return;
      call = std::move(s.Call);
      s.HasCall = false;
    }
    call();
    {
      std::lock_guard<std::mutex> lock(s.Mutex);
      ++s.Done;
    }
    const char byte = 0;
    (void)!::write(s.DoneWrite.Get(), &byte, 1);  // a full pipe has woken the program already
  }
}

bool HostCallThread::Start() {
  auto shared = std::make_shared<Shared>();
  int ends[2];
  if (::pipe(ends) != 0) return false;
  shared->DoneRead.Reset(ends[0]);
  shared->DoneWrite.Reset(ends[1]);
  for (int fd : ends) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      return false;
    }
  }
  // The signals stay with the program's own thread, whose waits they end; the new thread
  // takes the mask it is started with.
  sigset_t all, old;
  sigfillset(&all);
  if (::pthread_sigmask(SIG_SETMASK, &all, &old) != 0) return false;
  try {
    Worker = std::thread(Serve, shared);
  } catch (const std::system_error&) {
  }
  (void)::pthread_sigmask(SIG_SETMASK, &old, nullptr);  // cannot fail with a mask it gave
  if (!Worker.joinable()) return false;
  State = std::move(shared);
  return true;
}

void HostCallThread::WaitForDone(HostWaiter* waiter, std::chrono::milliseconds left) {
  // What the descriptor is ready for does not matter: the count of finished calls decides.
  if (waiter != nullptr) {
    (void)waiter->WaitReady(State->DoneRead.Get(), POLLIN, left);
  } else {
    pollfd done{State->DoneRead.Get(), POLLIN, 0};
    (void)::poll(&done, 1, static_cast<int>(left.count()));
  }
  char sink[64];
  while (::read(State->DoneRead.Get(), sink, sizeof sink) > 0) {
  }
}

bool HostCallThread::Run(std::function<void()> call, HostWaiter* waiter, std::chrono::milliseconds limit) {
  if (CallLeft || (!State && !Start())) return false;
  {
    std::lock_guard<std::mutex> lock(State->Mutex);
    State->Call = std::move(call);
    State->HasCall = true;
  }
  State->Wake.notify_one();
  const std::uint64_t ticket = ++Posted;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(State->Mutex);
      if (State->Done >= ticket) return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero()) break;
    try {
      WaitForDone(waiter, left);
    } catch (...) {
      CallLeft = true;
      throw;
    }
  }
  CallLeft = true;
  return false;
}

HostCallThread::~HostCallThread() {
  if (!State) return;
  {
    std::lock_guard<std::mutex> lock(State->Mutex);
    State->Quit = true;
  }
  State->Wake.notify_one();
  // A thread still in a call may never come back: it is let go, with what it shares.
  if (CallLeft) {
    Worker.detach();
  } else {
    Worker.join();
  }
}
