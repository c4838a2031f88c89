// The built program on a terminal of the test's own, under a small job-control parent that, unlike
// an interactive shell, never puts the terminal's modes back itself: what the terminal is left in
// is the program's doing, and how the program ended is seen as waitpid gives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/temp_directory.h"

namespace {
using Clock = std::chrono::steady_clock;

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program in a process group of its own on a new 80 x 25 terminal, in the foreground, as a
// shell starts a job. The parent reports each change of the job on a pipe: "pid N", "stopped N",
// "continued", "exit N" or "signal N".
class Job {
 public:
  explicit Job(const std::filesystem::path& cwd) {
    winsize size{};
    size.ws_col = 80, size.ws_row = 25;
    int report[2];
    if (::openpty(&Master, &Slave, nullptr, nullptr, &size) != 0 || ::pipe(report) != 0) return;
    ::tcgetattr(Slave, &Found);
    Reports = report[0];
    Parent = ::fork();
    if (Parent == 0) RunParent(cwd, report[1]);
    ::close(report[1]);
    const std::string first = NextReport();
    if (first.starts_with("pid ")) Program = std::stoi(first.substr(4));
  }

  ~Job() {
    if (Program > 0) ::kill(Program, SIGKILL);
    if (Parent > 0) ::waitpid(Parent, nullptr, 0);
    for (int fd : {Master, Slave, Reports}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Reads the terminal until the text has come.
  bool WaitFor(const std::string& text) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Seen.find(text) == std::string::npos) {
      if (Clock::now() > until) return false;
      Pump(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The next line of the parent's report, reading the terminal meanwhile so that the program
  // never waits on a full one.
  std::string NextReport() {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Pending.find('\n') == std::string::npos && Clock::now() < until) Pump(std::chrono::milliseconds(20));
    const std::size_t end = Pending.find('\n');
    if (end == std::string::npos) return "(no report)";
    std::string line = Pending.substr(0, end);
    Pending.erase(0, end + 1);
    return line;
  }

  void Type(std::string_view bytes) const {
    ASSERT_EQ(::write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  termios Modes() const {
    termios now{};
    ::tcgetattr(Slave, &now);
    return now;
  }

  bool WaitForRawMode() {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while ((Modes().c_lflag & ICANON) != 0) {
      if (Clock::now() > until) return false;
      Pump(std::chrono::milliseconds(5));
    }
    return true;
  }

  int Master = -1, Slave = -1, Reports = -1;
  pid_t Parent = -1, Program = -1;
  termios Found{};
  std::string Seen;

 private:
  [[noreturn]] void RunParent(const std::filesystem::path& cwd, int out) {
    ::close(Master);
    ::close(Reports);
    ::setsid();
    ::ioctl(Slave, TIOCSCTTY, 0);
    ::signal(SIGTTOU, SIG_IGN);  // to hand the terminal to the job from here
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::tcsetpgrp(Slave, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(Slave, fd);
      ::close(Slave);
      ::close(out);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (::chdir(cwd.c_str()) == 0) ::execl(KELVANOR_BINARY, KELVANOR_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(Slave, job);
    ::dprintf(out, "pid %d\n", job);
    for (;;) {
      int status = 0;
      if (::waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
        if (errno == EINTR) continue;
        ::_exit(1);
      }
      if (WIFSTOPPED(status)) {
        ::dprintf(out, "stopped %d\n", WSTOPSIG(status));
      } else if (WIFCONTINUED(status)) {
        ::dprintf(out, "continued\n");
      } else {
        ::dprintf(out, WIFSIGNALED(status) ? "signal %d\n" : "exit %d\n",
                  WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        ::_exit(0);
      }
    }
  }

  void Pump(std::chrono::milliseconds wait) {
    pollfd fds[2] = {{Master, POLLIN, 0}, {Reports, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(wait.count())) <= 0) return;
    char buffer[4096];
    if (fds[0].revents & POLLIN) {
      const ssize_t got = ::read(Master, buffer, sizeof buffer);
      if (got > 0) Seen.append(buffer, static_cast<std::size_t>(got));
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t got = ::read(Reports, buffer, sizeof buffer);
      if (got > 0) Pending.append(buffer, static_cast<std::size_t>(got));
    }
  }

  std::string Pending;
};

constexpr const char* AboutPrompt = "Continue>";

// Every way another process ends the program, and every crash signal: the terminal's modes are
// as they were found, the cursor is shown, and the parent sees the program die of the signal
// (SIGINT is the break key, which ends with 255).
TEST(TerminalModesE2eTest, EndingAndCrashSignalsRestoreTheModesAndEndAsTheParentExpects) {
  struct Case {
    int Signal;
    std::string Ending;
  };
  for (const Case& c :
       {Case{SIGTERM, "signal 15"}, Case{SIGHUP, "signal 1"}, Case{SIGQUIT, "signal 3"}, Case{SIGINT, "exit 255"},
        Case{SIGABRT, "signal 6"}, Case{SIGSEGV, "signal 11"}, Case{SIGBUS, "signal " + std::to_string(SIGBUS)},
        Case{SIGFPE, "signal 8"}, Case{SIGILL, "signal 4"}}) {
    const TempDirectory cwd("modes");
    Job job(cwd.Path());
    ASSERT_GT(job.Program, 0);
    ASSERT_TRUE(job.WaitFor(AboutPrompt)) << c.Signal;
    ASSERT_TRUE(job.WaitForRawMode());
    const std::size_t drawn = job.Seen.size();
    ASSERT_EQ(::kill(job.Program, c.Signal), 0);
    EXPECT_EQ(job.NextReport(), c.Ending) << "signal " << c.Signal;
    EXPECT_TRUE(SameModes(job.Modes(), job.Found)) << "signal " << c.Signal;
    job.WaitFor("\x1b[?25h");
    EXPECT_NE(job.Seen.find("\x1b[?25h", drawn), std::string::npos) << "signal " << c.Signal;
  }
}

// Stopped by another process, the program hands the terminal back in the modes it found before it
// stops, takes it again when continued, and draws its screen again.
TEST(TerminalModesE2eTest, StopHandsTheTerminalBackAndContinuingTakesItAgain) {
  const TempDirectory cwd("stop");
  Job job(cwd.Path());
  ASSERT_GT(job.Program, 0);
  ASSERT_TRUE(job.WaitFor(AboutPrompt));
  ASSERT_TRUE(job.WaitForRawMode());
  ASSERT_EQ(::kill(job.Program, SIGTSTP), 0);
  ASSERT_EQ(job.NextReport(), "stopped " + std::to_string(SIGTSTP));
  EXPECT_TRUE(SameModes(job.Modes(), job.Found)) << "while stopped";

  job.Seen.clear();
  ASSERT_EQ(::kill(job.Program, SIGCONT), 0);
  ASSERT_EQ(job.NextReport(), "continued");
  EXPECT_TRUE(job.WaitForRawMode());
  EXPECT_TRUE(job.WaitFor(AboutPrompt)) << "drawn again";
  job.Type("x");
  ASSERT_TRUE(job.WaitFor("Your Defaults"));
  job.Type("\x1b");
  EXPECT_EQ(job.NextReport(), "exit 0");
  EXPECT_TRUE(SameModes(job.Modes(), job.Found));
}

}  // namespace
