// Outputs that stop taking bytes, on a real terminal: a FIFO "SENDTIME.TXT" whose reader never
// reads, a send list on standard output piped into a reader that never reads, and a print spooler
// that stops answering. Each run is ended by SIGTERM and by Ctrl-C while it waits, and must hand
// the terminal back as it found it. The time from the signal or key to the end is printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/frozen_scheduler.h"
#include "support/private_scheduler.h"
#include "support/temp_directory.h"
#include "support/tmux_session.h"

namespace {
namespace fs = std::filesystem;
using e2e::TmuxSession;
using Clock = std::chrono::steady_clock;

constexpr int TaggedFiles = 60;
constexpr int PipeBytes = 4096;  // the smallest pipe: a short list already fills it

// Names long enough that the list and the report overflow a small pipe (60 lines of 120 bytes).
void MakeLongNamedFiles(const fs::path& dir) {
  for (int i = 0; i < TaggedFiles; ++i) {
    char name[160];
    std::snprintf(name, sizeof name, "%s-%02d.DAT", std::string(110, 'n').c_str(), i);
    WriteBytes(dir / name, "12345");
  }
}

class Blocked;

// About screen, defaults (a configuration file is present: no question), every file tagged,
// and Esc: the report and the send list follow.
void RunToTheReports(TmuxSession& t, Blocked& blocked);
std::string Config(const char* tagFile, const char* report) {
  return std::string("FILESPEC=*.DAT\r\nTAGFILE =") + tagFile + "\r\nREPLOC  =" + report + "\r\nMYCPS   =234\r\n";
}

int BytesWaiting(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// One blocked output: what stands in the directory, how the run is started, and when it waits.
class Blocked {
 public:
  virtual ~Blocked() = default;
  virtual const char* Name() const = 0;
  virtual void Arrange(TmuxSession& t) = 0;
  virtual std::string Program(TmuxSession& t) = 0;
  virtual int Files() const { return TaggedFiles; }
  virtual void BeforeTheReports() {}
  virtual bool Waiting(TmuxSession& t) = 0;
};

void RunToTheReports(TmuxSession& t, Blocked& blocked) {
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(25, "<SPACE> To Mark/UnMark")) << t.Screen().Dump();
  for (int done = 0; done < blocked.Files();) {
    std::string keys;
    for (int i = 0; i < 10 && done < blocked.Files(); ++i, ++done) keys += "Space Down ";
    t.Keys(keys);
  }
  blocked.BeforeTheReports();
  t.Keys("Escape");
}

class FifoNobodyReads : public Blocked {
 public:
  ~FifoNobodyReads() override {
    if (Reader >= 0) ::close(Reader);
  }
  const char* Name() const override { return "FIFO SENDTIME.TXT"; }
  void Arrange(TmuxSession& t) override {
    const fs::path cwd = t.Dir / "cwd";
    WriteBytes(cwd / "KELVANOR.CFG", Config("NONE", "FILE"));
    MakeLongNamedFiles(cwd);
    ASSERT_EQ(::mkfifo((cwd / "SENDTIME.TXT").c_str(), 0644), 0);
    Reader = ::open((cwd / "SENDTIME.TXT").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(Reader, 0);
    ASSERT_EQ(::fcntl(Reader, F_SETPIPE_SZ, PipeBytes), PipeBytes);
  }
  std::string Program(TmuxSession&) override { return KELVANOR_BINARY; }
  bool Waiting(TmuxSession& t) override {
    return BytesWaiting(Reader) == PipeBytes &&
           t.Screen().Row(10).find("Now Writing SENDTIME.TXT") != std::string::npos;
  }

 private:
  int Reader = -1;
};

class PipeNobodyReads : public Blocked {
 public:
  ~PipeNobodyReads() override {
    for (int fd : Ends) {
      if (fd >= 0) ::close(fd);
    }
  }
  const char* Name() const override { return "send list into a pipe"; }
  void Arrange(TmuxSession& t) override {
    const fs::path cwd = t.Dir / "cwd";
    WriteBytes(cwd / "KELVANOR.CFG", Config("", "NONE"));  // no name: standard output
    MakeLongNamedFiles(cwd);
    ASSERT_EQ(::pipe(Ends), 0);
    ASSERT_EQ(::fcntl(Ends[0], F_SETPIPE_SZ, PipeBytes), PipeBytes);
  }
  // The program's standard output is the write end of this process's pipe; this process holds
  // the read end and never reads.
  std::string Program(TmuxSession& t) override {
    const fs::path script = t.Dir / "piped.sh";
    WriteBytes(script, "#!/bin/sh\nexec " + e2e::Quote(KELVANOR_BINARY) + " > /proc/" + std::to_string(::getpid()) +
                           "/fd/" + std::to_string(Ends[1]) + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  bool Waiting(TmuxSession&) override { return BytesWaiting(Ends[0]) == PipeBytes; }

 private:
  int Ends[2] = {-1, -1};
};

class StalledSpooler : public Blocked {
 public:
  const char* Name() const override { return "stalled spooler"; }
  int Files() const override { return 1; }
  void Arrange(TmuxSession& t) override {
    ASSERT_TRUE(Spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
    ASSERT_TRUE(Spooler.AddQueue("capture", true));
    WriteBytes(t.Dir / "cwd" / "KELVANOR.CFG", Config("NONE", "PRINTER"));
    WriteBytes(t.Dir / "cwd" / "ONE.DAT", "12345");
  }
  std::string Program(TmuxSession& t) override {
    const fs::path script = t.Dir / "printing.sh";
    WriteBytes(script, "#!/bin/sh\nCUPS_SERVER=" + e2e::Quote(Spooler.Socket()) + " exec " +
                           e2e::Quote(KELVANOR_BINARY) + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  // The scheduler stops answering just before the report starts.
  void BeforeTheReports() override {
    Frozen = std::make_unique<FrozenScheduler>(Spooler);
    ASSERT_TRUE(Frozen->IsFrozen());
  }
  bool Waiting(TmuxSession& t) override { return t.Screen().Row(10).find("Now Printing Results") != std::string::npos; }

 private:
  PrivateScheduler Spooler;
  std::unique_ptr<FrozenScheduler> Frozen;
};

// Starts the run and brings it to where it waits on the blocked output.
void RunUntilItWaits(TmuxSession& t, Blocked& blocked) {
  blocked.Arrange(t);
  if (::testing::Test::HasFatalFailure()) return;
  t.Run(blocked.Program(t));
  RunToTheReports(t, blocked);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(t.WaitFor([&] { return blocked.Waiting(t); })) << blocked.Name() << "\n" << t.Screen().Dump();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_FALSE(fs::exists(t.Dir / "code")) << "the run did not wait";
}

// The process has ended once it is gone or a zombie waiting for its shell.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, command;
  char state = 'X';
  if (!(stat >> pidText >> command >> state)) return true;
  return state == 'Z' || state == 'X';
}

// Time until the program has ended, looked at every millisecond; the limit is generous.
long long MillisecondsToExit(pid_t pid, Clock::time_point from) {
  while (!Ended(pid)) {
    if (Clock::now() - from > std::chrono::seconds(10)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

std::unique_ptr<Blocked> MakeBlocked(int which) {
  if (which == 0) return std::make_unique<FifoNobodyReads>();
  if (which == 1) return std::make_unique<PipeNobodyReads>();
  return std::make_unique<StalledSpooler>();
}

TEST(BlockedOutputE2eTest, SigtermAndCtrlCEndEveryWaitAndRestoreTheTerminal) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  struct End {
    const char* Name;
    int ExitCode;
  };
  for (int which = 0; which < 3; ++which) {
    for (const End end : {End{"SIGTERM", 128 + SIGTERM}, End{"Ctrl-C", 255}}) {
      std::unique_ptr<Blocked> blocked = MakeBlocked(which);
      SCOPED_TRACE(std::string(blocked->Name()) + ", " + end.Name);
      TmuxSession t(80, 25);
      RunUntilItWaits(t, *blocked);
      if (::testing::Test::HasFatalFailure()) return;
      const pid_t pid = t.ProgramPid();
      const Clock::time_point sent = Clock::now();
      if (end.ExitCode == 255) {
        t.Keys("C-c");
      } else {
        ::kill(pid, SIGTERM);
      }
      const long long took = MillisecondsToExit(pid, sent);
      std::printf("[ figure ] %s, %s: ended %lld ms after it was sent\n", blocked->Name(), end.Name, took);
      EXPECT_GE(took, 0) << "the run did not end\n" << t.Screen().Dump();
      EXPECT_EQ(t.WaitForExit(), end.ExitCode) << t.Screen().Dump();
      EXPECT_EQ(t.After(), t.Before());
    }
  }
}

// Nothing ends the run: the spooler's 30 s pass, the report counts as a printer fault, and the
// exit screen stops with the run-time error report.
TEST(BlockedOutputE2eTest, AStalledSpoolerGivesUpAfterItsTimeWith160) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  StalledSpooler blocked;
  TmuxSession t(80, 25);
  RunUntilItWaits(t, blocked);
  if (::testing::Test::HasFatalFailure()) return;
  const Clock::time_point since = Clock::now();
  ASSERT_TRUE(t.WaitFor([&] { return fs::exists(t.Dir / "code"); }, std::chrono::seconds(60))) << t.Screen().Dump();
  std::printf(
      "[ figure ] stalled spooler, no key: ended %lld ms after the notice was seen waiting\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count()));
  EXPECT_EQ(t.WaitForExit(), 160) << t.Screen().Dump();
  EXPECT_NE(t.Screen().Dump().find("Runtime error 160 at "), std::string::npos) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
}

}  // namespace
