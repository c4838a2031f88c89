// What the real program sends to its terminal: bytes per Down key in the browser (inside the
// list and at its scrolling edge) over a directory of random 8.3 names, and bytes, CPU time and
// wake-ups while it waits at each screen. Runs the program on an 80 x 25 pseudo-terminal and
// reads its process figures from /proc. Usage: terminal_probe [idle seconds per screen] [binary]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int Master = -1;
pid_t Child = -1;
std::string Seen;

// Reads whatever comes within `wait`; the number of bytes.
std::size_t ReadFor(milliseconds wait) {
  std::size_t total = 0;
  const Clock::time_point until = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    if (left <= 0) return total;
    pollfd in{Master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[8192];
    const ssize_t got = ::read(Master, buffer, sizeof buffer);
    if (got <= 0) return total;
    Seen.append(buffer, static_cast<std::size_t>(got));
    total += static_cast<std::size_t>(got);
  }
}

// Reads until nothing more has come for `quiet`; the number of bytes.
std::size_t ReadUntilQuiet(milliseconds quiet = milliseconds(60)) {
  std::size_t total = 0;
  for (;;) {
    const std::size_t got = ReadFor(quiet);
    if (got == 0) return total;
    total += got;
  }
}

bool WaitForText(const std::string& text) {
  const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
  while (Seen.find(text) == std::string::npos) {
    if (Clock::now() > until) return false;
    ReadFor(milliseconds(20));
  }
  return true;
}

// Keys typed; what the terminal showed before is forgotten, so that a wait looks only at what
// the keys brought.
void Type(std::string_view keys) {
  Seen.clear();
  if (::write(Master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::exit(1);
}

struct ProcessFigures {
  double CpuSeconds = 0;
  long Wakeups = 0;  // voluntary context switches
};

ProcessFigures Figures() {
  ProcessFigures f;
  std::ifstream stat("/proc/" + std::to_string(Child) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int k = 3; fields >> field; ++k) {
    if (k == 14) utime = std::stol(field);
    if (k == 15) {
      stime = std::stol(field);
      break;
    }
  }
  f.CpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(Child) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) f.Wakeups = std::stol(line.substr(24));
  }
  return f;
}

void MeasureIdle(const char* screen, int seconds) {
  ReadUntilQuiet(milliseconds(300));
  const ProcessFigures before = Figures();
  const std::size_t bytes = ReadFor(std::chrono::seconds(seconds));
  const ProcessFigures after = Figures();
  std::printf("idle %-22s %d s: %zu bytes, %.2f s CPU, %ld wake-ups\n", screen, seconds, bytes,
              after.CpuSeconds - before.CpuSeconds, after.Wakeups - before.Wakeups);
}

// Bytes of each key's whole update, averaged.
double BytesPerKey(const char* keys[], int count) {
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    Type(keys[i % 2]);
    total += ReadUntilQuiet();
  }
  return static_cast<double>(total) / count;
}

void MakeDirectory(const fs::path& dir, int files) {
  fs::create_directories(dir);
  std::uint64_t state = 2024;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>(state >> 33);
  };
  for (int k = 0; k < files; ++k) {
    std::string name;
    for (int i = 0; i < 8; ++i) name += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"[next() % 38];
    name += '.';
    for (int i = 0; i < 3; ++i) name += static_cast<char>('A' + next() % 26);
    std::ofstream(dir / name) << std::string(1 + next() % 4000, 'x');
  }
  // Asks for the file spec, so that line entry is one of the screens; the screen report follows.
  std::ofstream(dir / "KELVANOR.CFG") << "FILESPEC=NONE\r\nTAGFILE =NONE\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";
}
}  // namespace

int main(int argc, char** argv) {
  const int idle = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* binary = argc > 2 ? argv[2] : KELVANOR_BINARY;
  const fs::path dir = fs::temp_directory_path() / ("kelvanor-terminal-" + std::to_string(::getpid()));
  MakeDirectory(dir, 1000);
  winsize size{};
  size.ws_col = 80, size.ws_row = 25;
  Child = ::forkpty(&Master, nullptr, nullptr, &size);
  if (Child < 0) return 1;
  if (Child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(binary, binary, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool ok = WaitForText("Continue>");
  if (ok) MeasureIdle("at the about screen", idle);
  Type("x");
  ok = ok && WaitForText("Your Defaults");
  if (ok) MeasureIdle("at the defaults screen", idle);
  Type("\r");
  ok = ok && WaitForText("Enter FileSpec");
  if (ok) MeasureIdle("in line entry", idle);
  Type("*.*\r");
  ok = ok && WaitForText("47m");  // the bar on the first entry
  if (ok) {
    MeasureIdle("in the browser", idle);
    const char* inside[] = {"\x1b[B", "\x1b[A"};
    std::printf("bytes per Down inside the list: %.1f\n", BytesPerKey(inside, 200));
    const char* down[] = {"\x1b[B", "\x1b[B"};
    BytesPerKey(down, 10);  // to the last row of the list
    std::printf("bytes per Down at the scrolling edge: %.1f\n", BytesPerKey(down, 200));
  }
  Type("\x1b");
  ok = ok && WaitForText("Any Key to Continue");
  if (ok) MeasureIdle("at the screen report", idle);
  size.ws_col = 70, size.ws_row = 20;
  ::ioctl(Master, TIOCSWINSZ, &size);
  ok = ok && WaitForText("(now 70 x 20)");
  if (ok) MeasureIdle("at the size notice", idle);
  ::kill(Child, SIGTERM);
  ReadUntilQuiet();
  ::close(Master);
  int status = 0;
  ::waitpid(Child, &status, 0);
  fs::remove_all(dir);
  if (!ok) std::fprintf(stderr, "a screen did not appear; the terminal showed:\n%s\n", Seen.c_str());
  return ok ? 0 : 1;
}
