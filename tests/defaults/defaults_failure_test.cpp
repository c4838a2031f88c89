// The defaults stage when "KELVANOR.CFG" cannot be read or written: where the run stops and how.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "defaults/defaults.h"
#include "defaults_fixture.h"
#include "defaults_pictures.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

namespace {

using DefaultsFailure = DefaultsTest;

TEST_F(DefaultsFailure, DirectoryNamedLikeTheFileIsAbsentAndItsSaveStopsAtTheTitleFrame) {
  fs::create_directory("KELVANOR.CFG");
  ShowTitleFrame(P, TitleMode::Plain);
  Keys.Type("\r");
  EXPECT_THROW(EditDefaults(P), ScriptExhausted);
  EXPECT_TRUE(P.ConfigMissing);
  EXPECT_TRUE(picture::SameScreen(G(), picture::Overlay(picture::Parse(OpenedPicture), SaveQuestionOnBuiltInValues)));

  ShowTitleFrame(P, TitleMode::Plain);
  Keys.Type("\rY");
  EXPECT_EQ(ExitCodeOf([&] { EditDefaults(P); }), 103);
  EXPECT_THAT(Keys.StandardOutput, MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  // Stopped at the title frame's first frame character: its bars are painted, no text is in them.
  EXPECT_TRUE(picture::SameScreen(G(), picture::TitleStoppedPicture));
  EXPECT_TRUE(fs::is_directory("KELVANOR.CFG"));
}

// What a child process saw, sent back whole.
struct ChildReport {
  int ExitCode = -1;
  bool Dropped = false;
  Grid Screen;
  char StandardOutput[256] = {};
};

// Runs the stage in a child as an unprivileged user when the tests run as root, since root reads
// any file whatever its mode.
ChildReport RunAsUnprivilegedUser() {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ChildReport report;
    report.Dropped = true;
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
      const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
      report.Dropped = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
    }
    if (report.Dropped) {
      ScriptedBackend keys;
      Program P(keys);
      ShowTitleFrame(P, TitleMode::Plain);
      keys.Type("\r");
      try {
        EditDefaults(P);
      } catch (const ProgramExit& end) {
        report.ExitCode = end.Code;
      } catch (...) {
        report.ExitCode = -2;
      }
      report.Screen = P.Screen.Screen();
      std::strncpy(report.StandardOutput, keys.StandardOutput.c_str(), sizeof report.StandardOutput - 1);
    }
    const char* bytes = reinterpret_cast<const char*>(&report);
    for (std::size_t done = 0; done < sizeof report;) {
      const ssize_t wrote = ::write(channel[1], bytes + done, sizeof report - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  ChildReport report;
  char* bytes = reinterpret_cast<char*>(&report);
  std::size_t done = 0;
  while (done < sizeof report) {
    const ssize_t got = ::read(channel[0], bytes + done, sizeof report - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (done != sizeof report) return {};
  return report;
}

TEST_F(DefaultsFailure, UnreadableFileStopsAtThePanelFrameBeforeAnyText) {
  WriteFile(DefaultsFileBytes);
  fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  ::chmod("KELVANOR.CFG", 0);
  const ChildReport report = RunAsUnprivilegedUser();
  ASSERT_TRUE(report.Dropped) << "could not run the child as an unprivileged user";
  // The open fails (13); the close of the file that is not open leaves 103.
  EXPECT_EQ(report.ExitCode, 103);
  EXPECT_THAT(report.StandardOutput, MatchesRegex("Runtime error 103 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  // Shadow and panel are painted; the frame, the captions, labels and values are not.
  EXPECT_TRUE(picture::SameScreen(report.Screen,
                                  picture::Overlay(picture::Parse(picture::TitleFramePicture), PanelWithoutFrame)));
}

}  // namespace
