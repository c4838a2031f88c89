// Buffered text files over POSIX descriptors. A reader or writer that does not keep up is waited
// for through the program's waiter, so Ctrl-C and the ending signals still act meanwhile.
#include "platform/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/host_wait.h"

namespace {
constexpr int CtrlZ = 26;

bool IsRegular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
}  // namespace

TextFile::~TextFile() { Reset(); }

void TextFile::Reset() {
  GiveBackReserve();
  LetGoOfStandardOutput();
  Output.Discard();
  Input.Reset();
  Descriptor = -1, Mode = Closed, ToScreen = false, WaitBeforeRead = false, Regular = false;
  Buffer.clear();
  Used = 0;
}

void TextFile::Fail(int error) { Io.PendingIoError = error; }

void TextFile::WaitUntil(short events) {
  // What the descriptor is ready for shows in the next read or write, so the result is not needed.
  if (Io.Waiter != nullptr) {
    (void)Io.Waiter->WaitReady(Descriptor, events, std::chrono::milliseconds(-1));
    return;
  }
  pollfd watched{Descriptor, events, 0};
  (void)::poll(&watched, 1, -1);
}

void TextFile::OpenForReading(const std::string& name) {
  if (Mode != Closed) Close();
  Buffer.clear(), ReadPos = 0, AtEnd = false;
  if (name.empty()) {
    Descriptor = STDIN_FILENO;
  } else {
    // Without waiting for a writer: a FIFO where the file is expected cannot hold the program.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    Input.Reset(fd);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      Input.Reset();
      return Fail(EISDIR);
    }
    Descriptor = fd;
  }
  WaitBeforeRead = !IsRegular(Descriptor);
  Mode = Reading;
}

void TextFile::OpenForWriting(const std::string& name) {
  if (Mode != Closed) Close();
  Buffer.clear(), ReadPos = 0, AtEnd = false, ToScreen = false, Used = 0, Reserved = 0, Written = 0;
  if (name.empty()) {
    Descriptor = STDOUT_FILENO, Mode = Writing;
    SizeBuffer(BufferSize);
    ToScreen = static_cast<bool>(Io.StandardOutputToScreen);
    if (ToScreen || IsRegular(STDOUT_FILENO)) return;
    // A pipe whose reader stops reading must not hold the program beyond Ctrl-C: written without
    // blocking while the list goes there; its own flags come back at the close. Where they
    // cannot be changed it is written as it is.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0) {
      StandardOutputFlags = flags;
    }
    return;
  }
  // Once an error is pending nothing will be written, so a good file of that name is kept.
  if (const int error = Output.Open(name, Io.PendingIoError != 0)) return Fail(error);
  Descriptor = Output.Descriptor(), Mode = Writing, Regular = IsRegular(Descriptor);
  SizeBuffer(Regular ? BlockSize : BufferSize);
}

void TextFile::Reserve(std::uint64_t bytes) {
  if (Mode != Writing || !Regular || Io.PendingIoError != 0 || bytes <= Reserved) return;
#ifdef FALLOC_FL_KEEP_SIZE
  // The length stays that of what is written; a host or file system that cannot is no error. A
  // refusal may still have taken part of it, which goes back at the close all the same.
  (void)::fallocate(Descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
  Reserved = bytes;
#endif
}

void TextFile::GiveBackReserve() {
  // What is written stays; only the blocks beyond it go, and a refusal leaves them.
  if (Mode == Writing && Reserved > Written) (void)!::ftruncate(Descriptor, static_cast<off_t>(Written));
  Reserved = 0;
}

void TextFile::SizeBuffer(std::size_t size) {
  if (Capacity != size) Pending.reset(), Capacity = 0;
  BlockBytes = size;
}

void TextFile::LetGoOfStandardOutput() {
  if (!StandardOutputFlags) return;
  (void)::fcntl(STDOUT_FILENO, F_SETFL, *StandardOutputFlags);  // nothing else to try when refused
  StandardOutputFlags.reset();
}

bool TextFile::Fill() {
  if (AtEnd) return false;
  if (ReadPos < Buffer.size()) return true;
  Buffer.resize(BufferSize);
  if (WaitBeforeRead) WaitUntil(POLLIN);
  ssize_t got = 0;
  for (;;) {
    got = ::read(Descriptor, Buffer.data(), Buffer.size());
    if (got >= 0 || (errno != EINTR && !WouldBlock(errno))) break;
    if (errno == EINTR && Io.Waiter != nullptr) Io.Waiter->CheckStop();
    if (WouldBlock(errno)) WaitUntil(POLLIN);
  }
  ReadPos = 0;
  if (got <= 0) {
    Buffer.clear();
    AtEnd = true;
    if (got < 0) Fail(errno);
    return false;
  }
  Buffer.resize(static_cast<std::size_t>(got));
  return true;
}

int TextFile::NextByte() {
  if (!Fill()) return -1;
  const int byte = static_cast<unsigned char>(Buffer[ReadPos]);
  if (byte == CtrlZ) {
    AtEnd = true;
    return -1;
  }
  ++ReadPos;
  return byte;
}

std::string TextFile::ReadLine(std::size_t maxLength) {
  if (Io.PendingIoError != 0) return {};
  if (Mode != Reading) {
    Fail(ErrorFileNotOpen);
    return {};
  }
  std::string line;
  std::size_t length = 0;
  for (int byte = NextByte(); byte >= 0 && byte != '\n'; byte = NextByte()) {
    if (byte == '\r') {
      // A line feed right after the carriage return belongs to the same line end.
      if (Fill() && Buffer[ReadPos] == '\n') ++ReadPos;
      break;
    }
    if (line.size() < maxLength) line += static_cast<char>(byte);
    if (++length == LongestLine) {
      AtEnd = true;
      break;
    }
  }
  return line;
}

bool TextFile::Drain() {
  const std::string_view bytes(Pending.get(), std::exchange(Used, 0));
  if (Io.PendingIoError != 0 || Mode != Writing || bytes.empty()) return false;
  return WriteOut(bytes);
}

bool TextFile::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = Io.Host.Write(Descriptor, bytes.data(), bytes.size());
    ++WriteCalls;
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      Written += static_cast<std::uint64_t>(wrote);
    } else if (wrote < 0 && WouldBlock(errno)) {
      WaitUntil(POLLOUT);
    } else if (wrote < 0 && errno == EINTR) {
      if (Io.Waiter != nullptr) Io.Waiter->CheckStop();
    } else {
      Fail(ErrorWriteIncomplete);
      return false;
    }
  }
  return true;
}

char* TextFile::MakeRoom(std::size_t length) {
  if (Used != 0) Drain();
  if (length > Capacity) {
    Capacity = std::max(length, BlockBytes);
    Pending = std::make_unique_for_overwrite<char[]>(Capacity);
  }
  return Pending.get() + Used;
}

void TextFile::AdvanceOtherwise(std::size_t length) {
  if (Io.PendingIoError != 0) return;
  if (Mode != Writing) return Fail(ErrorFileNotOpen);
  if (ToScreen) return Io.StandardOutputToScreen(std::string_view(Pending.get() + Used, length));
  Used += length;
}

void TextFile::Write(std::string_view text) {
  if (Io.PendingIoError != 0) return;
  if (Mode != Writing) return Fail(ErrorFileNotOpen);
  if (ToScreen) return Io.StandardOutputToScreen(text);
  while (!text.empty()) {
    // Longer than a whole buffer: in pieces of one.
    const std::size_t part = std::min(text.size(), BlockBytes);
    char* const at = Room(part);
    if (Io.PendingIoError != 0) return;
    std::memcpy(at, text.data(), part);
    Used += part;
    text.remove_prefix(part);
  }
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (Mode == Closed) return Fail(ErrorFileNotOpen);
  if (Mode == Writing && Used != 0 && Io.PendingIoError == 0) Drain();
}

void TextFile::Close() {
  if (Mode == Closed) return Fail(ErrorFileNotOpen);
  if (Mode == Writing && Used != 0 && Io.PendingIoError == 0) Drain();
  int error = 0;
  if (Mode == Writing) {
    LetGoOfStandardOutput();
    GiveBackReserve();
    // Anything that failed since the open leaves the old file as it was.
    if (Io.PendingIoError == 0) error = Output.Commit(Io.Host.Close);
  } else {
    error = Input.Close();
  }
  Reset();
  if (error != 0 && Io.PendingIoError == 0) Fail(error);
}
