// What the three written files do to the host when the write meets something in the way: a link
// planted by another user in a shared directory, the user's own link, a write or a close that
// fails, a directory, a FIFO. Each case runs the stage that writes the file on the scripted
// backend and checks the exit code and every file around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "console/scripted_backend.h"
#include "defaults/defaults.h"
#include "platform/host_wait.h"
#include "platform/program_exit.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"
#include "support/temp_directory.h"
#include "support/test_catalogue.h"
#include "support/tmux_session.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

struct Output {
  const char* Name;
  void (*Stage)(Program&);
};
const Output Outputs[] = {
    {"SENDTIME.TXT", [](Program& P) { WriteTimeReport(P); }},
    {"FILES.LST", [](Program& P) { WriteSendList(P); }},
    {"KELVANOR.CFG", [](Program& P) { SaveSettings(P); }},
};

void Prepare(Program& P) {
  P.Settings.FileSpec = "*.*";
  P.Settings.SendListName = "FILES.LST";
  P.Settings.ReportLocation = "FILE";
  P.Settings.CharsPerSecond = 234;
  P.SearchSpec = "*.*";
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}, {"README.TXT", 99999}, {"SKIP.ME", 5, false}});
}

// The stage, then the exit screen, which stops with the pending error when there is one.
int ExitCodeOfRun(Program& P, const Output& output) {
  try {
    output.Stage(P);
    ShowExitScreen(P);
  } catch (const ProgramExit& end) {
    return end.Code;
  }
  return -1;
}

// Every entry under root, links not followed: kind, mode, and the bytes or the link's target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    const std::string mode = std::to_string(static_cast<int>(status.permissions() & fs::perms::mask));
    std::string& d = seen[entry.path().lexically_relative(root).string()];
    switch (status.type()) {
      case fs::file_type::symlink: d = "link to " + fs::read_symlink(entry.path()).string(); break;
      case fs::file_type::regular: d = "file " + mode + ": " + FileBytes(entry.path()); break;
      case fs::file_type::directory: d = "directory " + mode; break;
      case fs::file_type::fifo: d = "fifo"; break;
      default: d = "other";
    }
  }
  return seen;
}

// A shared world-writable sticky directory where the run writes, and one beside it whose files
// only their owner's own links may lead to.
class Scene {
 public:
  Scene() : Old(fs::current_path()) {
    fs::permissions(Root.Path(), fs::perms(0755));
    fs::create_directory(Shared);
    fs::permissions(Shared, fs::perms(01777));
    fs::create_directory(Outside);
    WriteBytes(Outside / "victim", "the victim's own bytes\r\n");
    fs::permissions(Outside / "victim", fs::perms(0640));
    fs::current_path(Shared);
  }
  ~Scene() { fs::current_path(Old); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  TempDirectory Root{"write-side"};
  const fs::path Shared = Root.Path() / "shared";
  const fs::path Outside = Root.Path() / "outside";

 private:
  fs::path Old;
};

// What a case may reach: the scene, the program and its keys, and a FIFO reader's bytes.
struct Arranged {
  Scene& Where;
  Program& P;
  ScriptedBackend& Keys;
  const std::string Name;
  int FifoReader = -1;
};

bool PlantLinkAsAnotherUser(const std::string& target, const std::string& name) {
  return RunAsUnprivilegedUser([&] { return ::symlink(target.c_str(), name.c_str()) == 0 ? 0 : 1; }) == 0;
}

// Stands in for the terminal once SIGTERM has come: the next check ends the program by it.
class TerminatedWaiter : public HostWaiter {
 public:
  void CheckStop() override { throw ProgramExit{128 + SIGTERM, SIGTERM}; }
  short WaitReady(int, short, std::chrono::milliseconds) override {
    CheckStop();
    return 0;
  }
};
TerminatedWaiter Terminated;

// The first write is interrupted by a signal (after what happens then, as the signal would);
// the rest go through, so a write that does not look at why it was interrupted just goes on.
HostFileCalls InterruptedOnce(std::function<void()> then) {
  HostFileCalls calls;
  calls.Write = [calls = 0, then = std::move(then)](int fd, const void* bytes, std::size_t count) mutable -> ssize_t {
    if (calls++ > 0) return ::write(fd, bytes, count);
    then();
    errno = EINTR;
    return -1;
  };
  return calls;
}

ssize_t RefuseWrite(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

struct Case {
  const char* What;
  std::function<void(Arranged&)> Arrange;
  int Exit;
  const char* WrittenAt = nullptr;  // under the scene's root: where the new bytes land
  bool NeedsAnotherUser = false;
};

const std::vector<Case> Cases = {
    {"an old file, replaced", [](Arranged& r) { WriteBytes(r.Name, "old\r\n"); }, 0, "shared/@"},
    {"another user's link to a file outside",
     [](Arranged& r) { ASSERT_TRUE(PlantLinkAsAnotherUser("../outside/victim", r.Name)); }, 103, nullptr, true},
    {"another user's link to a path not there yet",
     [](Arranged& r) { ASSERT_TRUE(PlantLinkAsAnotherUser("../outside/not-yet", r.Name)); }, 103, nullptr, true},
    {"the user's own link to a file outside", [](Arranged& r) { fs::create_symlink("../outside/victim", r.Name); }, 0,
     "outside/victim"},
    {"the user's own link to a path not there yet", [](Arranged& r) { fs::create_symlink("../outside/new", r.Name); },
     0, "outside/new"},
    {"an old file, the write refused at once",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.Host.Write = RefuseWrite;
     },
     101},
    {"an old file, the write refused part-way",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.Host.Write = [calls = 0](int fd, const void* bytes, std::size_t count) mutable -> ssize_t {
         return calls++ == 0 ? ::write(fd, bytes, count / 2) : RefuseWrite(fd, bytes, count);
       };
     },
     101},
    {"an old file, the close fails",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.Host.Close = [](int fd) {
         ::close(fd);
         errno = EIO;
         return -1;
       };
     },
     5},
    {"an old file, Ctrl-C in the middle of the write",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.Host = InterruptedOnce([&keys = r.Keys] { keys.PressBreak(); });
     },
     255},
    {"an old file, SIGTERM in the middle of the write",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.Host = InterruptedOnce([] {});
       r.P.Io.Waiter = &Terminated;
     },
     128 + SIGTERM},
    {"an old file, an error already pending",
     [](Arranged& r) {
       WriteBytes(r.Name, "old\r\n");
       r.P.Io.PendingIoError = 160;
     },
     160},
    {"a directory in the way", [](Arranged& r) { fs::create_directory(r.Name); }, 103},
    {"a FIFO with a reader",
     [](Arranged& r) {
       ASSERT_EQ(::mkfifo(r.Name.c_str(), 0644), 0);
       r.FifoReader = ::open(r.Name.c_str(), O_RDONLY | O_NONBLOCK);
     },
     0},
};

// The bytes each stage writes when nothing is in the way.
std::string GoodBytes(const Output& output) {
  Scene scene;
  ScriptedBackend keys;
  Program P(keys);
  Prepare(P);
  EXPECT_EQ(ExitCodeOfRun(P, output), 0);
  return FileBytes(output.Name);
}

TEST(WriteSideTest, EveryCaseForEachWrittenFile) {
  for (const Output& output : Outputs) {
    const std::string good = GoodBytes(output);
    ASSERT_FALSE(good.empty());
    for (const Case& c : Cases) {
      SCOPED_TRACE(std::string(output.Name) + ": " + c.What);
      if (c.NeedsAnotherUser && !CanRunAsAnotherUser()) {
        std::printf("skipped (needs root to act as another user): %s, %s\n", output.Name, c.What);
        continue;
      }
      Scene scene;
      ScriptedBackend keys;
      Program P(keys);
      Prepare(P);
      Arranged run{scene, P, keys, output.Name};
      c.Arrange(run);
      if (::testing::Test::HasFatalFailure()) return;
      const std::map<std::string, std::string> before = Snapshot(scene.Root.Path());

      std::string received;
      std::thread reader;
      if (run.FifoReader >= 0) {
        reader = std::thread([&] {
          char buffer[4096];
          for (;;) {
            pollfd in{run.FifoReader, POLLIN, 0};
            if (::poll(&in, 1, 5000) <= 0) break;
            const ssize_t got = ::read(run.FifoReader, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN)) break;
            if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
          }
        });
      }
      EXPECT_EQ(ExitCodeOfRun(P, output), c.Exit);
      if (reader.joinable()) {
        reader.join();
        ::close(run.FifoReader);
        EXPECT_EQ(received, good) << "the FIFO's reader gets every byte";
      }

      std::map<std::string, std::string> after = Snapshot(scene.Root.Path());
      std::map<std::string, std::string> expected = before;
      if (c.WrittenAt != nullptr) {
        std::string at = c.WrittenAt;
        if (const std::size_t mark = at.find('@'); mark != std::string::npos) at.replace(mark, 1, output.Name);
        EXPECT_EQ(FileBytes(scene.Root.Path() / at), good);
        if (const auto old = before.find(at); old != before.end()) {
          // The same mode as the old file, and only the bytes changed.
          expected[at] = old->second.substr(0, old->second.find(':') + 2) + good;
        } else {
          expected[at] = after[at];
        }
      }
      EXPECT_EQ(after, expected) << "outside the file written, nothing changed, and nothing was left behind";
    }
  }
}

// The same on the real terminal: the report and the send list under links that another user
// planted; the run ends as for a failed open, with the targets untouched.
TEST(WriteSideTest, PlantedLinksStopAWholeRunWith103AndTouchNothing) {
  if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root to act as another user";
  e2e::TmuxSession t(80, 25);
  const fs::path cwd = t.Dir / "cwd";
  const fs::path outside = t.Dir / "outside";
  fs::permissions(t.Dir, fs::perms(0755));
  fs::permissions(cwd, fs::perms(01777));
  fs::create_directory(outside);
  WriteBytes(outside / "victim", "the victim's own bytes\r\n");
  WriteBytes(cwd / "KELVANOR.CFG", "FILESPEC=*.DAT\r\nTAGFILE =FILES.LST\r\nREPLOC  =FILE\r\nMYCPS   =234\r\n");
  WriteBytes(cwd / "ONE.DAT", "12345");
  ASSERT_TRUE(PlantLinkAsAnotherUser("../outside/victim", (cwd / "SENDTIME.TXT").string()));
  ASSERT_TRUE(PlantLinkAsAnotherUser("../outside/not-yet", (cwd / "FILES.LST").string()));
  const std::map<std::string, std::string> before = Snapshot(t.Dir);

  t.Run(KELVANOR_BINARY);
  ASSERT_TRUE(t.WaitForText(24, "<Press Any Key to Continue>")) << t.Screen().Dump();
  t.Keys("x");
  ASSERT_TRUE(t.WaitForText(3, " Your Defaults ")) << t.Screen().Dump();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitForText(25, "<SPACE> To Mark/UnMark")) << t.Screen().Dump();
  t.Keys("Space");
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 103) << t.Screen().Dump();
  EXPECT_NE(t.Screen().Dump().find("Runtime error 103 at "), std::string::npos) << t.Screen().Dump();
  EXPECT_EQ(t.After(), t.Before());
  std::map<std::string, std::string> after = Snapshot(t.Dir);
  for (const char* ours : {"after", "before", "code", "pid", "run.sh", "tmux.sock"}) after.erase(ours);
  std::map<std::string, std::string> expected = before;
  for (const char* ours : {"before", "pid", "run.sh", "tmux.sock"}) expected.erase(ours);
  EXPECT_EQ(after, expected);
}

}  // namespace
