// Time from starting the program to the about screen standing complete on its terminal: the
// program runs on an 80 x 25 pseudo-terminal, and the clock stops when the screen's last text
// has arrived. Prints each run's time and the median.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Reads from the terminal until `text` has arrived or the deadline passes.
bool ReadUntil(int master, std::string& seen, const std::string& text, Clock::time_point deadline) {
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd in{master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[8192];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// One run; the time in microseconds, or a negative number when the screen never came.
double OneRun(const char* binary) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    ::execl(binary, binary, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  const bool ok = ReadUntil(master, seen, "Continue>", start + std::chrono::seconds(10));
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  // End it by keys, as a person would (any key, then Esc on the defaults screen), and read on so
  // its last update is not held up.
  [[maybe_unused]] const ssize_t wrote = ::write(master, "x\x1b", 2);
  ReadUntil(master, seen, "\x1b[?25h", Clock::now() + std::chrono::seconds(5));
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  return ok ? micros : -1;
}
}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  const char* binary = argc > 2 ? argv[2] : KELVANOR_BINARY;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double t = OneRun(binary);
    if (t < 0) {
      std::fprintf(stderr, "run %d: the about screen did not appear\n", i + 1);
      return 1;
    }
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to the about screen, %d runs: median %.2f ms (fastest %.2f ms, slowest %.2f ms)\n", runs,
              times[times.size() / 2] / 1000.0, times.front() / 1000.0, times.back() / 1000.0);
  return 0;
}
