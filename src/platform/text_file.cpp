// Buffered text files over POSIX descriptors.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t BufferSize = std::size_t{16} * 1024;
constexpr int CtrlZ = 26;

// Opened without waiting, so a FIFO standing where a file is expected fails (or reads as empty)
// instead of hanging the program; then back to blocking I/O.
int OpenNoWait(const std::string& name, int flags) {
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
}  // namespace

TextFile::~TextFile() {
  if (OwnsDescriptor && Descriptor >= 0) ::close(Descriptor);
}

void TextFile::Fail(int error) { Io.PendingIoError = error; }

void TextFile::OpenForReading(const std::string& name) {
  if (Mode != Closed) Close();
  Buffer.clear(), ReadPos = 0, AtEnd = false;
  if (name.empty()) {
    Descriptor = STDIN_FILENO, OwnsDescriptor = false, Mode = Reading;
    return;
  }
  const int fd = OpenNoWait(name, O_RDONLY);
  if (fd < 0) return Fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(EISDIR);
  }
  Descriptor = fd, OwnsDescriptor = true, Mode = Reading;
}

void TextFile::OpenForWriting(const std::string& name) {
  if (Mode != Closed) Close();
  Buffer.clear(), ReadPos = 0, AtEnd = false, ToScreen = false;
  if (name.empty()) {
    Descriptor = STDOUT_FILENO, OwnsDescriptor = false, Mode = Writing;
    ToScreen = static_cast<bool>(Io.StandardOutputToScreen);
    return;
  }
  const int fd = OpenNoWait(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return Fail(errno);
  Descriptor = fd, OwnsDescriptor = true, Mode = Writing;
  Buffer.reserve(BufferSize);
}

bool TextFile::Fill() {
  if (AtEnd) return false;
  if (ReadPos < Buffer.size()) return true;
  Buffer.resize(BufferSize);
  ssize_t got;
  do {
    got = ::read(Descriptor, Buffer.data(), Buffer.size());
  } while (got < 0 && errno == EINTR);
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
  for (int byte = NextByte(); byte >= 0 && byte != '\n'; byte = NextByte()) {
    if (byte == '\r') {
      // A line feed right after the carriage return belongs to the same line end.
      if (Fill() && Buffer[ReadPos] == '\n') ++ReadPos;
      break;
    }
    if (line.size() < maxLength) line += static_cast<char>(byte);
  }
  return line;
}

bool TextFile::Drain() {
  std::size_t done = 0;
  while (done < Buffer.size()) {
    const ssize_t wrote = ::write(Descriptor, Buffer.data() + done, Buffer.size() - done);
    ++WriteCalls;
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      Buffer.clear();
      Fail(ErrorWriteIncomplete);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  Buffer.clear();
  return true;
}

void TextFile::Write(std::string_view text) {
  if (Io.PendingIoError != 0) return;
  if (Mode != Writing) return Fail(ErrorFileNotOpen);
  if (ToScreen) return Io.StandardOutputToScreen(text);
  if (Buffer.size() + text.size() > BufferSize && !Drain()) return;
  if (text.size() >= BufferSize) {
    Buffer.assign(text);
    Drain();
    return;
  }
  Buffer.append(text);
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (Mode == Closed) return Fail(ErrorFileNotOpen);
  if (Mode == Writing && !Buffer.empty() && Io.PendingIoError == 0) Drain();
}

void TextFile::Close() {
  if (Mode == Closed) return Fail(ErrorFileNotOpen);
  if (Mode == Writing && !Buffer.empty() && Io.PendingIoError == 0) Drain();
  if (OwnsDescriptor && ::close(Descriptor) != 0 && Io.PendingIoError == 0) Fail(errno);
  Descriptor = -1, OwnsDescriptor = false, Mode = Closed;
  Buffer.clear();
}
