// Sizes of the names of one directory, looked up on several threads where the host has the CPUs:
// on a large directory the one fstatat per name is nearly all of the cost of a search.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Names of one directory in the order they were read, and what the look-up found for each.
class LookupBatch {
 public:
  void Clear();
  void Add(std::string_view name);
  std::size_t Count() const { return Starts.size(); }
  std::string_view Name(std::size_t i) const;
  // After the look-up: the size of a regular file (a link is followed), or -1 for anything else.
  std::int64_t Size(std::size_t i) const { return Sizes[i]; }
  std::uint32_t Time(std::size_t i) const { return Times[i]; }

 private:
  friend class SizeLookups;
  std::string Names;  // each name followed by a NUL, as fstatat wants it
  std::vector<std::uint32_t> Starts;
  std::vector<std::int64_t> Sizes;
  std::vector<std::uint32_t> Times;
  std::size_t Done = 0;  // guarded by the owning SizeLookups
};

class SizeLookups {
 public:
  explicit SizeLookups(int directoryFd) : DirectoryFd(directoryFd) {}
  ~SizeLookups();
  SizeLookups(const SizeLookups&) = delete;
  SizeLookups& operator=(const SizeLookups&) = delete;

  // Starts the look-ups of every name of the batch; the batch stays untouched by the caller until
  // Wait has returned for it.
  void Submit(LookupBatch& batch);
  // Returns once every size of the batch is known, looking sizes up itself meanwhile.
  void Wait(LookupBatch& batch);

 private:
  struct Chunk {
    LookupBatch* Batch;
    std::size_t Begin, End;
  };
  void StartWorkers();
  void Work();
  // Runs the first queued chunk with the lock let go meanwhile, and counts it done.
  LookupBatch& TakeChunk(std::unique_lock<std::mutex>& hold);
  void LookUp(const Chunk& chunk) const;

  int DirectoryFd;
  std::mutex Lock;
  std::condition_variable WorkReady, ChunkDone;
  std::deque<Chunk> Queue;
  bool Stopping = false;
  int Submitted = 0;
  std::vector<std::thread> Workers;
};
