// Enter on the file spec prompt to the browser's 11th row on the terminal: the shipped program on
// an 80 x 25 pseudo-terminal, typing "*.*" at the prompt; against nnn's first frame of the same
// directory on the same kind of terminal, from its start. Runs interleaved pairs and prints each
// time, the medians and their ratio, and the program's peak memory when the browser stood.
// Usage: browser_probe DIR PAIRS KELVANOR [NNN]   (DIR holds the files; KELVANOR.CFG is written there)
//        browser_probe --stop term|ctrl-c DELAY_MS DIR RUNS KELVANOR: the time from SIGTERM or Ctrl-C,
//        sent DELAY_MS after Enter while the search runs, to the end of the process.
#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Child {
  pid_t Pid = -1;
  int Master = -1;
  std::string Seen;
};

Child Start(const std::string& dir, const std::vector<std::string>& command) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  Child c;
  c.Pid = ::forkpty(&c.Master, nullptr, nullptr, &size);
  if (c.Pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("PWD", dir.c_str(), 1);  // nnn opens $PWD
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return c;
}

// Reads until found(seen, from) holds; false when the deadline passes or the terminal closes.
bool ReadUntil(Child& c, std::size_t from, const std::function<bool(const std::string&, std::size_t)>& found) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!found(c.Seen, from)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd in{c.Master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t got = ::read(c.Master, buffer, sizeof buffer);
    if (got <= 0) return false;
    c.Seen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool ReadUntilText(Child& c, const std::string& text) {
  return ReadUntil(c, 0, [&](const std::string& s, std::size_t) { return s.find(text) != std::string::npos; });
}

void Finish(Child& c) {
  ::kill(c.Pid, SIGTERM);
  char buffer[65536];
  while (::read(c.Master, buffer, sizeof buffer) > 0) {
  }
  ::close(c.Master);
  int status = 0;
  ::waitpid(c.Pid, &status, 0);
}

long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The browser's 11th row in directory order (every non-empty regular file; names are plain 8.3
// or long ASCII here), and how many names nnn lists.
struct Expected {
  std::string EleventhName, EleventhSize;
  long Visible = 0;
};
Expected Look(const std::string& dir) {
  Expected e;
  int row = 0;
  DIR* d = ::opendir(dir.c_str());
  while (const dirent* entry = d ? ::readdir(d) : nullptr) {
    const std::string name = entry->d_name;
    if (name[0] == '.') continue;
    ++e.Visible;
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
    if (++row == 11)
      e.EleventhName = name.size() <= 12 ? name : name.substr(0, 4), e.EleventhSize = std::to_string(st.st_size);
  }
  if (d) ::closedir(d);
  return e;
}

double Failed(Child& c, const char* waitedFor) {
  std::fprintf(stderr, "no \"%s\" on the terminal\n", waitedFor);
  if (const char* dump = std::getenv("BROWSER_PROBE_DUMP")) std::ofstream(dump) << c.Seen;
  Finish(c);
  return -1;
}

// The program started with settings of its own and taken past the about and defaults screens to
// the file spec prompt; missing names what did not show, if anything.
Child StartAtFileSpecPrompt(const std::string& dir, const std::string& binary, const char*& missing) {
  std::ofstream(dir + "/KELVANOR.CFG", std::ios::binary)
      << "FILESPEC=NONE\r\nTAGFILE =NONE\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";
  Child c = Start(dir, {binary});
  missing = nullptr;
  for (const auto& [key, next] :
       {std::pair<const char*, const char*>{nullptr, "Continue>"}, {"x", "Your Defaults"}, {"\r", "Enter FileSpec"}}) {
    if ((key != nullptr && ::write(c.Master, key, 1) != 1) || !ReadUntilText(c, next)) {
      missing = next;
      break;
    }
  }
  return c;
}

double Kelvanor(const std::string& dir, const std::string& binary, const Expected& e, long& peak) {
  const char* missing = nullptr;
  Child c = StartAtFileSpecPrompt(dir, binary, missing);
  if (missing != nullptr) return Failed(c, missing);
  [[maybe_unused]] ssize_t w = ::write(c.Master, "*.*", 3);
  if (!ReadUntilText(c, "*.*")) return Failed(c, "*.*");
  const std::size_t from = c.Seen.size();
  const Clock::time_point start = Clock::now();
  w = ::write(c.Master, "\r", 1);
  const bool shown = ReadUntil(c, from, [&](const std::string& s, std::size_t at) {
    const std::size_t name = s.find(e.EleventhName, at);
    return name != std::string::npos && s.find(e.EleventhSize, name) != std::string::npos &&
           s.find(e.EleventhSize, name) - name < 80;
  });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  peak = PeakKib(c.Pid);
  if (!shown && std::getenv("BROWSER_PROBE_DUMP")) std::ofstream(std::getenv("BROWSER_PROBE_DUMP")) << c.Seen;
  Finish(c);
  return shown ? ms : -1;
}

// Enter, then after the delay a stop; the time from the stop to the end of the process.
double StopDuringSearch(const std::string& dir, const std::string& binary, bool ctrlC, int delayMs) {
  const char* missing = nullptr;
  Child c = StartAtFileSpecPrompt(dir, binary, missing);
  if (missing != nullptr) return Failed(c, missing);
  [[maybe_unused]] ssize_t w = ::write(c.Master, "*.*\r", 4);
  ::usleep(static_cast<useconds_t>(delayMs) * 1000);
  const Clock::time_point start = Clock::now();
  if (ctrlC) {
    w = ::write(c.Master, "\x03", 1);
  } else {
    ::kill(c.Pid, SIGTERM);
  }
  char buffer[65536];
  while (::read(c.Master, buffer, sizeof buffer) > 0) {
  }
  int status = 0;
  ::waitpid(c.Pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::close(c.Master);
  std::printf("stopped by %s: %s, after %.1f ms\n", ctrlC ? "Ctrl-C" : "SIGTERM",
              WIFSIGNALED(status) ? ("signal " + std::to_string(WTERMSIG(status))).c_str()
                                  : ("exit code " + std::to_string(WEXITSTATUS(status))).c_str(),
              ms);
  return ms;
}

double Nnn(const std::string& dir, const std::string& binary, const Expected& e) {
  const Clock::time_point start = Clock::now();
  Child c = Start(dir, {binary});
  const std::string status = "1/" + std::to_string(e.Visible) + " ";
  const bool shown = ReadUntilText(c, status);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!shown) return Failed(c, status.c_str());
  Finish(c);
  return shown ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::string(argv[1]) == "--stop") {
    std::vector<double> times;
    char* full = ::realpath(argv[6], nullptr);
    const std::string binary = full != nullptr ? full : argv[6];
    std::free(full);
    for (int i = 0; i < std::max(1, std::atoi(argv[5])); ++i) {
      const double ms = StopDuringSearch(argv[4], binary, std::string(argv[2]) == "ctrl-c", std::atoi(argv[3]));
      if (ms < 0) return 1;
      times.push_back(ms);
    }
    std::printf("median %.1f ms from the stop to the end\n", Median(times));
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: browser_probe DIR PAIRS KELVANOR [NNN]\n");
    return 2;
  }
  // The programs start in DIR: their names must not depend on where this one started.
  const auto absolute = [](const char* path) {
    char* full = ::realpath(path, nullptr);
    std::string name = full != nullptr ? full : path;
    std::free(full);
    return name;
  };
  const std::string dir = argv[1], kelvanor = absolute(argv[3]), nnn = argc > 4 ? absolute(argv[4]) : "";
  const int pairs = std::max(1, std::atoi(argv[2]));
  std::ofstream(dir + "/KELVANOR.CFG") << "x";  // so that it is counted below
  const Expected e = Look(dir);
  std::vector<double> ours, theirs, ratios;
  long peak = 0;
  for (int i = 0; i < pairs; ++i) {
    const double a = Kelvanor(dir, kelvanor, e, peak);
    if (a < 0) {
      std::fprintf(stderr, "run %d: the browser's 11th row did not appear\n", i + 1);
      return 1;
    }
    ours.push_back(a);
    if (!nnn.empty()) {
      const double b = Nnn(dir, nnn, e);
      if (b < 0) {
        std::fprintf(stderr, "run %d: nnn's first frame did not appear\n", i + 1);
        return 1;
      }
      theirs.push_back(b);
      ratios.push_back(a / b);
      std::printf("pair %2d: kelvanor %8.1f ms   nnn %8.1f ms   ratio %.2f\n", i + 1, a, b, a / b);
    } else {
      std::printf("run %2d: kelvanor %8.1f ms\n", i + 1, a);
    }
  }
  std::printf("kelvanor, Enter to the browser's 11th row: median %.1f ms; peak memory %ld KiB\n", Median(ours), peak);
  if (!theirs.empty()) {
    std::printf("nnn, start to its first frame: median %.1f ms\n", Median(theirs));
    std::printf("ratio of medians %.2f, median of pair ratios %.2f\n", Median(ours) / Median(theirs), Median(ratios));
  }
  return 0;
}
