// The size look-ups of a directory search, shared out in chunks among a few threads.
#include "platform/size_lookups.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace {
// Beyond about eight threads the directory read, which only one thread can do, is the limit.
constexpr unsigned MostThreads = 8;
constexpr std::size_t ChunkNames = 32;

unsigned UsableCpus() {
#ifdef CPU_COUNT
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
#endif
  return std::max(std::thread::hardware_concurrency(), 1U);
}
}  // namespace

void LookupBatch::Clear() {
  Names.clear();
  Starts.clear();
  Done = 0;
}

void LookupBatch::Add(std::string_view name) {
  Starts.push_back(static_cast<std::uint32_t>(Names.size()));
  Names.append(name);
  Names.push_back('\0');
}

std::string_view LookupBatch::Name(std::size_t i) const {
  const std::size_t end = i + 1 < Starts.size() ? Starts[i + 1] - 1 : Names.size() - 1;
  return std::string_view(Names).substr(Starts[i], end - Starts[i]);
}

SizeLookups::~SizeLookups() {
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Stopping = true;
  }
  WorkReady.notify_all();
  for (std::thread& worker : Workers) worker.join();
}

void SizeLookups::Submit(LookupBatch& batch) {
  batch.Sizes.resize(batch.Count());
  batch.Times.resize(batch.Count());
  // A directory that fills more than one batch is worth the threads; a small one never starts them.
  if (++Submitted == 2) StartWorkers();
  {
    const std::lock_guard<std::mutex> hold(Lock);
    batch.Done = 0;
    for (std::size_t begin = 0; begin < batch.Count(); begin += ChunkNames) {
      Queue.push_back({&batch, begin, std::min(begin + ChunkNames, batch.Count())});
    }
  }
  WorkReady.notify_all();
}

void SizeLookups::Wait(LookupBatch& batch) {
  std::unique_lock<std::mutex> hold(Lock);
  while (batch.Done < batch.Count()) {
    if (Queue.empty()) {
      ChunkDone.wait(hold);
      continue;
    }
    TakeChunk(hold);
  }
}

LookupBatch& SizeLookups::TakeChunk(std::unique_lock<std::mutex>& hold) {
  const Chunk chunk = Queue.front();
  Queue.pop_front();
  hold.unlock();  // the look-ups themselves run side by side
  LookUp(chunk);
  hold.lock();
  chunk.Batch->Done += chunk.End - chunk.Begin;
  return *chunk.Batch;
}

void SizeLookups::StartWorkers() {
  const unsigned workers = std::min(UsableCpus(), MostThreads) - 1;  // the caller's thread helps too
  try {
    for (unsigned i = 0; i < workers; ++i) Workers.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there are (or the caller alone) do the work.
  }
}

void SizeLookups::Work() {
  std::unique_lock<std::mutex> hold(Lock);
  for (;;) {
    WorkReady.wait(hold, [this] { return Stopping || !Queue.empty(); });
    if (Stopping) return;
    const LookupBatch& batch = TakeChunk(hold);
    if (batch.Done == batch.Count()) ChunkDone.notify_all();
  }
}

void SizeLookups::LookUp(const Chunk& chunk) const {
  LookupBatch& batch = *chunk.Batch;
  for (std::size_t i = chunk.Begin; i < chunk.End; ++i) {
    struct stat st {};
    const bool file = ::fstatat(DirectoryFd, batch.Names.data() + batch.Starts[i], &st, 0) == 0 && S_ISREG(st.st_mode);
    batch.Sizes[i] = file ? st.st_size : -1;
    batch.Times[i] = file ? static_cast<std::uint32_t>(st.st_mtime) : 0;
  }
}
