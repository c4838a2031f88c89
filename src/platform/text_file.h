// Text files of the original run time: every failure becomes the pending I/O error, no call reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_handles.h"
#include "platform/io_state.h"
#include "platform/output_file.h"

class TextFile {
 public:
  static constexpr std::size_t BufferSize = std::size_t{16} * 1024;
  // A regular file's buffer: a disk takes few large writes faster than many small ones.
  static constexpr std::size_t BlockSize = std::size_t{256} * 1024;
  // A line that has not ended within this many bytes ends the input, so that a huge file without
  // line ends cannot hold the reader.
  static constexpr std::size_t LongestLine = std::size_t{64} * 1024;

  explicit TextFile(IoState& io) : Io(io) {}
  // A file left unfinished (the program is ending) keeps its old contents.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // An empty name is standard output (writing) or standard input (reading).
  void OpenForReading(const std::string& name);
  // Created, or emptied when present: a regular file is replaced at the close, and only when
  // every byte, the flush and the close succeeded.
  void OpenForWriting(const std::string& name);
  // Up to the next line end (CR, LF or CR LF), at most maxLength characters kept; Ctrl-Z or the end
  // of the file ends the input, after which every line reads as empty.
  std::string ReadLine(std::size_t maxLength);
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});  // text, then CR LF
  // Room for length bytes after what waits to be written, to be filled there and then taken by
  // Advance: text built straight into the buffer, without a copy. Inline: the reports call them
  // for every line.
  char* Room(std::size_t length) { return length <= Capacity - Used ? Pending.get() + Used : MakeRoom(length); }
  void Advance(std::size_t length) {
    if (Io.PendingIoError == 0 && Mode == Writing && !ToScreen) {
      Used += length;
    } else {
      AdvanceOtherwise(length);
    }
  }
  // Room on the disk for at least this many bytes, taken at once: a file whose length is known
  // ahead goes to the disk faster than one that grows with every write. A regular file only;
  // where the host cannot, nothing changes. Room left over goes back at the close.
  void Reserve(std::uint64_t bytes);
  void Flush();
  void Close();
  bool IsOpen() const { return Mode != Closed; }
  // Write calls that reached the host (for the benchmarks).
  long HostWrites() const { return WriteCalls; }

 private:
  enum OpenMode { Closed, Reading, Writing };
  void Fail(int error);
  bool Fill();     // false at the end of the input
  int NextByte();  // -1 at the end of the input
  char* MakeRoom(std::size_t length);
  void AdvanceOtherwise(std::size_t length);
  void SizeBuffer(std::size_t size);
  void GiveBackReserve();
  bool Drain();                           // what waits to be written; false with the error pending
  bool WriteOut(std::string_view bytes);  // all of it, or false with the error pending
  void WaitUntil(short events);
  void LetGoOfStandardOutput();
  void Reset();

  IoState& Io;
  OpenMode Mode = Closed;
  int Descriptor = -1;
  UniqueFd Input;     // a file opened for reading
  OutputFile Output;  // a file opened for writing
  bool ToScreen = false;
  bool WaitBeforeRead = false;  // input that may have nothing yet: a pipe, a FIFO, a terminal
  // Standard output's flags to put back: it was made non-blocking while the list went there.
  std::optional<int> StandardOutputFlags;
  bool AtEnd = false;
  std::string Buffer;  // read ahead
  std::size_t ReadPos = 0;
  std::unique_ptr<char[]> Pending;  // waiting to be written
  std::size_t Capacity = 0, Used = 0;
  std::size_t BlockBytes = BufferSize;  // for what the file is
  bool Regular = false;                 // a named regular file, written
  std::uint64_t Reserved = 0, Written = 0;
  long WriteCalls = 0;
};
