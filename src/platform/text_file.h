// Text files of the original run time: every failure becomes the pending I/O error, no call reports.
#pragma once

#include <string>
#include <string_view>

#include "platform/io_state.h"

class TextFile {
 public:
  explicit TextFile(IoState& io) : Io(io) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // An empty name is standard output (writing) or standard input (reading).
  void OpenForReading(const std::string& name);
  void OpenForWriting(const std::string& name);  // created, or emptied when present
  // Up to the next line end (CR, LF or CR LF), at most maxLength characters kept; Ctrl-Z or the end
  // of the file ends the input, after which every line reads as empty.
  std::string ReadLine(std::size_t maxLength);
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});  // text, then CR LF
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
  bool Drain();

  IoState& Io;
  OpenMode Mode = Closed;
  int Descriptor = -1;
  bool OwnsDescriptor = false;
  bool ToScreen = false;
  bool AtEnd = false;
  std::string Buffer;
  std::size_t ReadPos = 0;
  long WriteCalls = 0;
};
