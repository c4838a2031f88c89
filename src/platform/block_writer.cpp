// The writing thread of a regular file and the hand-over of blocks to it.
#include "platform/block_writer.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <utility>

BlockWriter::BlockWriter(const WriteCall& write, int fd) : Write(write), Descriptor(fd) {
  // The signals stay with the program's own thread, which acts on them; the new thread takes
  // the mask it is started with.
  sigset_t all, old;
  sigfillset(&all);
  (void)::pthread_sigmask(SIG_SETMASK, &all, &old);  // cannot fail with a full set
  try {
    Thread = std::thread(&BlockWriter::Run, this);
  } catch (...) {
    (void)::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  (void)::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

long BlockWriter::Stop() {
  if (Thread.joinable()) {
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
  }
  return Calls;
}

bool BlockWriter::Hand(WriteBlock& block, std::size_t used) {
  std::unique_lock<std::mutex> lock(Lock);
  if (Failed) return false;
  const std::size_t size = block.Size;
  Queue.push_back({std::move(block), used});
  Changed.notify_all();
  if (Free.empty() && Made < Blocks) {
    ++Made;
    lock.unlock();
    block = {std::make_unique_for_overwrite<char[]>(size), size};
    return true;
  }
  // Every block free again after a failure, so this wait ends either way.
  Changed.wait(lock, [&] { return !Free.empty(); });
  block = std::move(Free.back());
  Free.pop_back();
  return !Failed;
}

bool BlockWriter::Finish() {
  std::unique_lock<std::mutex> lock(Lock);
  Changed.wait(lock, [&] { return Queue.empty() && !Writing; });
  return !Failed;
}

bool BlockWriter::Interrupted() {
  const std::lock_guard<std::mutex> hold(Lock);
  return std::exchange(WasInterrupted, false);
}

bool BlockWriter::WriteAll(const Handed& handed, bool& interrupted, long& calls) const {
  const char* bytes = handed.Block.Bytes.get();
  std::size_t left = handed.Used;
  while (left != 0) {
    const ssize_t wrote = Write(Descriptor, bytes, left);
    ++calls;
    if (wrote > 0) {
      bytes += wrote;
      left -= static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      interrupted = true;
    } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd watched{Descriptor, POLLOUT, 0};
      (void)::poll(&watched, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

void BlockWriter::Run() {
  std::unique_lock<std::mutex> lock(Lock);
  for (;;) {
    Changed.wait(lock, [&] { return !Queue.empty() || Stopping; });
    if (Stopping) return;
    Handed next = std::move(Queue.front());
    Queue.pop_front();
    Writing = true;
    lock.unlock();
    bool interrupted = false;
    long calls = 0;
    const bool written = WriteAll(next, interrupted, calls);
    lock.lock();
    Writing = false;
    WasInterrupted = WasInterrupted || interrupted;
    Calls += calls;
    Free.push_back(std::move(next.Block));
    if (!written) {
      // What was handed after the failed block never reaches the file.
      Failed = true;
      for (Handed& dropped : Queue) Free.push_back(std::move(dropped.Block));
      Queue.clear();
    }
    Changed.notify_all();
  }
}
