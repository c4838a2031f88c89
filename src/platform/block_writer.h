// The full blocks of a regular file, written on a thread of their own while the next block is
// filled, so that building the text and the kernel's copy of it overlap.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Bytes to fill, of a size that stays with them.
struct WriteBlock {
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
};

class BlockWriter {
 public:
  using WriteCall = std::function<ssize_t(int, const void*, std::size_t)>;
  // Blocks in all, the one being filled included.
  static constexpr int Blocks = 3;

  // Writes to fd through write, which must outlive the writer. Throws std::system_error when
  // the host gives no thread.
  BlockWriter(const WriteCall& write, int fd);
  // Blocks not written yet are dropped; the one being written is finished first.
  ~BlockWriter() { Stop(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Takes the first `used` bytes of block and gives back in it another block to fill, once one
  // is free. False once a write was not taken completely: nothing more is written after it.
  bool Hand(WriteBlock& block, std::size_t used);
  // Waits until every block handed is written; false as Hand.
  bool Finish();
  // Whether a write was interrupted by a signal since the last call (it was tried again).
  bool Interrupted();
  // Ends the thread as the destructor does; the write calls it made in all.
  long Stop();

 private:
  struct Handed {
    WriteBlock Block;
    std::size_t Used;
  };
  void Run();
  bool WriteAll(const Handed& handed, bool& interrupted, long& calls) const;

  const WriteCall& Write;
  const int Descriptor;
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<Handed> Queue;
  std::vector<WriteBlock> Free;
  int Made = 1;  // the caller's first block
  bool Writing = false, Failed = false, WasInterrupted = false, Stopping = false;
  long Calls = 0;
  std::thread Thread;  // last: it starts once everything it uses is there
};
