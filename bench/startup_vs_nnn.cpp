// Start-up against nnn: each program is started on an 80 x 25 pseudo-terminal in the same
// directory, and the clock stops when its first screen has arrived whole (the about screen's
// prompt; nnn's status line with the file count). Runs go in interleaved pairs, the order turned
// round every pair; prints the medians and their ratio.
// Usage: startup_vs_nnn PAIRS KELVANOR NNN DIRECTORY
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Reads from the terminal until done says the screen is complete, or the deadline passes.
bool ReadUntil(int master, std::string& seen, const std::function<bool(const std::string&)>& done,
               Clock::time_point deadline) {
  while (!done(seen)) {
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

struct Program {
  const char* Name;
  const char* Binary;
  std::function<bool(const std::string&)> FirstScreen;
  const char* Leave;  // the keys that end it
};

// One run: microseconds from the fork to the first screen, negative when it never came.
double OneRun(const Program& program, const char* directory) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    // nnn starts where PWD says.
    if (::chdir(directory) != 0 || ::setenv("PWD", directory, 1) != 0) ::_exit(126);
    ::execl(program.Binary, program.Binary, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  const bool ok = ReadUntil(master, seen, program.FirstScreen, start + std::chrono::seconds(10));
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  // Ended by keys, as a person would; whatever it draws on the way out is read and dropped.
  for (const char* key = program.Leave; *key != '\0'; ++key) {
    [[maybe_unused]] const ssize_t wrote = ::write(master, key, 1);
    std::string rest;
    ReadUntil(
        master, rest, [](const std::string&) { return false; }, Clock::now() + std::chrono::milliseconds(150));
  }
  ::kill(child, SIGTERM);
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  return ok ? micros : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PAIRS KELVANOR NNN DIRECTORY\n", argv[0]);
    return 2;
  }
  const int pairs = std::max(1, std::atoi(argv[1]));
  const char* directory = argv[4];
  const Program kelvanor{"kelvanor", argv[2],
                         [](const std::string& s) { return s.find("Continue>") != std::string::npos; }, "x\x1b"};
  // nnn's first frame ends with its status line: "1/20", a date, the mode and the size of the
  // first file, and its extension.
  const Program nnn{"nnn", argv[3],
                    [](const std::string& s) {
                      const std::size_t count = s.find("1/20 ");
                      return count != std::string::npos && s.find(".DAT", count) != std::string::npos;
                    },
                    "q"};
  std::vector<double> ours, theirs, ratios;
  for (int i = 0; i < pairs; ++i) {
    const bool oursFirst = i % 2 == 0;
    const double first = OneRun(oursFirst ? kelvanor : nnn, directory);
    const double second = OneRun(oursFirst ? nnn : kelvanor, directory);
    const double k = oursFirst ? first : second, n = oursFirst ? second : first;
    if (k < 0 || n < 0) {
      std::fprintf(stderr, "pair %d: %s did not show its first screen\n", i + 1, k < 0 ? "kelvanor" : "nnn");
      return 1;
    }
    ours.push_back(k), theirs.push_back(n), ratios.push_back(k / n);
  }
  const double k = Median(ours), n = Median(theirs);
  std::printf("start-up to the first screen, %d interleaved pairs, %ld cores online\n", pairs,
              ::sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("  kelvanor (about screen):  median %6.2f ms  (fastest %.2f, slowest %.2f)\n", k / 1000,
              *std::min_element(ours.begin(), ours.end()) / 1000, *std::max_element(ours.begin(), ours.end()) / 1000);
  std::printf("  nnn (first frame):        median %6.2f ms  (fastest %.2f, slowest %.2f)\n", n / 1000,
              *std::min_element(theirs.begin(), theirs.end()) / 1000,
              *std::max_element(theirs.begin(), theirs.end()) / 1000);
  std::printf("  ratio kelvanor / nnn: %.2fx of the medians, %.2fx median of the pairs' ratios\n", k / n,
              Median(ratios));
  return 0;
}
