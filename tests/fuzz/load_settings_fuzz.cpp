// LoadSettings over arbitrary bytes in "KELVANOR.CFG": it never crashes, never reports an error,
// every value it loads fits its field and holds no line end, and saved it reads back the same.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "console/scripted_backend.h"
#include "defaults/defaults.h"
#include "state/program.h"

namespace {
// One private directory for the whole run; the file is rewritten for every input. The fuzzer's own
// paths are relative to where it was started, so each input goes there and back.
const char* ScratchDirectory() {
  static char path[] = "/tmp/kelvanor-fuzz-XXXXXX";
  static const bool ready = [] {
    if (::mkdtemp(path) == nullptr) return false;
    std::atexit([] { std::filesystem::remove_all(path); });
    return true;
  }();
  if (!ready) std::abort();
  return path;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "LoadSettings: %s\n", what);
  std::abort();
}

bool HoldsNoLineEnd(std::string_view value) { return value.find_first_of("\r\n\x1a") == std::string_view::npos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || ::chdir(ScratchDirectory()) != 0) std::abort();
  std::FILE* file = std::fopen("KELVANOR.CFG", "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  ScriptedBackend keys;
  Program P(keys);
  LoadSettings(P);
  const SettingsRecord& S = P.Settings;
  Check(!P.ConfigMissing, "a present file counted as absent");
  Check(P.Io.PendingIoError == 0, "an error from a readable file");
  Check(S.FileSpec.size() <= 20, "FileSpec longer than 20");
  Check(S.SendListName.size() <= 20, "SendListName longer than 20");
  Check(S.ReportLocation.size() <= 7, "ReportLocation longer than its 7 columns");
  Check(HoldsNoLineEnd(S.FileSpec) && HoldsNoLineEnd(S.SendListName) && HoldsNoLineEnd(S.ReportLocation),
        "a line end inside a value");
  // What the program writes it reads back whole, the rate included.
  SaveSettings(P);
  Check(P.Io.PendingIoError == 0, "an error from saving");
  ScriptedBackend again;
  Program Q(again);
  LoadSettings(Q);
  Check(Q.Settings.FileSpec.str() == S.FileSpec.str() && Q.Settings.SendListName.str() == S.SendListName.str() &&
            Q.Settings.ReportLocation.str() == S.ReportLocation.str() && Q.Settings.CharsPerSecond == S.CharsPerSecond,
        "saved Settings read back otherwise");
  if (::fchdir(home) != 0) std::abort();
  ::close(home);
  return 0;
}
