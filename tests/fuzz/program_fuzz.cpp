// The whole program on the scripted backend in a scratch directory. The input's first byte is the
// length of "KELVANOR.CFG" (255: no such file), then the file, then raw terminal bytes. Whatever
// they are, nothing crashes or hangs, and afterwards the Catalogue is a ring whose marks agree
// with TaggedCount and TaggedBytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "console/scripted_backend.h"
#include "platform/program_exit.h"
#include "shell/main_sequence.h"
#include "state/program.h"

namespace fs = std::filesystem;

namespace {
const fs::path& ScratchDirectory() {
  static const fs::path path = [] {
    char name[] = "/tmp/kelvanor-program-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    std::atexit([] { fs::remove_all(ScratchDirectory()); });
    return fs::path(name);
  }();
  return path;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "program: %s\n", what);
  std::abort();
}

// Without separators every name the program writes (the send list's above all) stays in the
// scratch directory; the search still sees every kind of name there.
std::string WithoutSeparators(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::erase_if(bytes, [](char c) { return c == '/' || c == '\\'; });
  return bytes;
}

// A few files of every kind the search meets: short and long names, UTF-8, an empty file (left
// out), one over 4 GiB (sparse), a link, a directory that is never a match.
void MakeFixture(const std::string* config) {
  const fs::path& dir = ScratchDirectory();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  const auto write = [&](const char* name, std::uintmax_t size) {
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) std::abort();
    ::close(fd);
  };
  write("A.DAT", 5);
  write("B.DAT", 14040);
  write("EMPTY.DAT", 0);
  write("BIG.ISO", (std::uintmax_t{5} << 30) + 7);
  write("transfer-log-2026.txt", 562);
  write("caf\xC3\xA9.txt", 99999);
  fs::create_symlink("A.DAT", dir / "LINK.DAT");
  fs::create_directory(dir / "SUB.DAT");
  if (config != nullptr) {
    std::FILE* file = std::fopen((dir / "KELVANOR.CFG").c_str(), "wb");
    if (file == nullptr || std::fwrite(config->data(), 1, config->size(), file) != config->size()) std::abort();
    std::fclose(file);
  }
}

void CheckCatalogue(const Program& P, int exitCode) {
  std::int32_t tagged = 0;
  std::int64_t bytes = 0;
  const FileEntry* entry = P.FirstEntry;
  for (std::int32_t index = 1; index < P.EntryCount; ++index) {
    // Only the break key can end the build before the ring is closed.
    if (entry == nullptr && exitCode == 255) break;
    Check(entry != nullptr, "the ring ends before EntryCount - 1 entries");
    Check(entry->Index == index, "an entry's Index is not its place in the ring");
    Check(entry->Mark == MarkTagged || entry->Mark == MarkUntagged, "a mark that is neither tagged nor blank");
    if (entry->Mark == MarkTagged) {
      ++tagged;
      bytes = entry->Size > std::numeric_limits<std::int64_t>::max() - bytes ? std::numeric_limits<std::int64_t>::max()
                                                                             : bytes + entry->Size;
    }
    if (index > 1) {
      const FileEntry* before = P.CatalogueStore.Follow(entry->Prev);
      Check(before != nullptr && P.CatalogueStore.Follow(before->Next) == entry, "Prev does not lead back");
    }
    entry = P.CatalogueStore.Follow(entry->Next);
  }
  if (P.EntryCount > 1 && exitCode != 255) Check(entry == P.FirstEntry, "the ring does not close at FirstEntry");
  Check(tagged == P.TaggedCount, "TaggedCount differs from the marks");
  Check(bytes == P.TaggedBytes, "TaggedBytes differs from the sizes of the tagged entries");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A print job goes nowhere: no scheduler listens there.
  ::setenv("CUPS_SERVER", (ScratchDirectory().string() + ".no-scheduler").c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool configPresent = data[0] != 255;
  const std::size_t configLength = configPresent ? std::min<std::size_t>(data[0], size - 1) : 0;
  const std::string config = WithoutSeparators(data + 1, configLength);
  const std::string keys = WithoutSeparators(data + 1 + configLength, size - 1 - configLength);
  MakeFixture(configPresent ? &config : nullptr);

  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || ::chdir(ScratchDirectory().c_str()) != 0) std::abort();
  ScriptedBackend terminal;
  terminal.StdoutIsScreen = true;  // a send list to standard output stays on the grid
  terminal.PushBytes(keys);
  int exitCode = -1;
  {
    Program P(terminal);
    try {
      RunProgram(P);
    } catch (const ProgramExit& end) {
      exitCode = end.Code;
    } catch (const ScriptExhausted&) {
    }
    CheckCatalogue(P, exitCode);
    P.PrinterDevice.Finish();
  }
  if (::fchdir(home) != 0) std::abort();
  ::close(home);
  return 0;
}
