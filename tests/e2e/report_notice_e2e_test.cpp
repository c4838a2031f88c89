// The report notices on the terminal's output stream: each blinks there before the exit screen,
// and a large report shows its notice while the file is still being written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "console/terminal_backend.h"
#include "platform/program_exit.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "support/private_scheduler.h"
#include "support/screen_picture.h"
#include "support/temp_directory.h"
#include "support/test_catalogue.h"
#include "terminal_stream.h"

namespace {
namespace fs = std::filesystem;
using e2e::PtySession;
using e2e::ScreenModel;

constexpr int BrightWhite = 97, Blue = 44, Black = 40;

bool ShowsFileNotice(const ScreenModel& s) {
  return s.Shows(29, 10, "Now Writing SENDTIME.TXT", BrightWhite, Blue, true);
}
bool ShowsPrinterNotice(const ScreenModel& s) {
  return s.Shows(33, 10, "Now Printing Results", BrightWhite, Blue, true);
}
bool ShowsExitScreen(const ScreenModel& s) {
  return s.Shows(25, 1, " Welcome To Kelvanor v2.0 ", BrightWhite, Black, false) &&
         s.ShowsText(9, 10, "    Your Buck.") && !s.ShowsText(26, 24, "<Press");
}

// From the about screen to the browser with the configuration file present, then the given
// keys in the browser, each after a pause, so a lone Esc is the Esc key.
void RunToTheBrowser(PtySession& run) {
  ASSERT_TRUE(run.ReadUntil([](const ScreenModel& s) { return s.ShowsText(26, 24, "<Press Any Key to Continue>"); }))
      << run.Screen.Dump();
  run.Send("x");
  ASSERT_TRUE(run.ReadUntil([](const ScreenModel& s) { return s.ShowsText(29, 3, " Your Defaults "); }))
      << run.Screen.Dump();
  run.Send("\r");
  ASSERT_TRUE(run.ReadUntil([](const ScreenModel& s) { return s.ShowsText(9, 25, "Use Arrow Keys To Scroll"); }))
      << run.Screen.Dump();
}

void Press(PtySession& run, std::string_view key) {
  run.Send(key);
  ::usleep(200000);
}

TEST(ReportNoticeE2eTest, FileNoticeBlinksOnTheTerminalBeforeTheExitScreen) {
  TempDirectory dir("notice-file");
  WriteBytes(dir.Path() / "KELVANOR.CFG", "FILESPEC=*.DAT\r\nTAGFILE =NONE\r\nREPLOC  =FILE\r\nMYCPS   =234\r\n");
  WriteBytes(dir.Path() / "ONE.DAT", std::string(14040, 'x'));
  PtySession run(dir.Path().string(), PtySession::Program(KELVANOR_BINARY));
  ASSERT_TRUE(run.Started());
  RunToTheBrowser(run);
  Press(run, " ");
  run.Send("\x1b");
  ASSERT_TRUE(run.ReadUntil(ShowsFileNotice)) << run.Screen.Dump();
  EXPECT_FALSE(ShowsExitScreen(run.Screen));
  EXPECT_EQ(run.ReadToExit(), 0);
  EXPECT_TRUE(ShowsExitScreen(run.Screen)) << run.Screen.Dump();
  EXPECT_NE(FileBytes(dir.Path() / "SENDTIME.TXT").find("ONE.DAT      "), std::string::npos);
}

// The printer at a rate of 0 with nothing tagged: the notice, and a job whose total is 0.0, since
// no division takes place.
TEST(ReportNoticeE2eTest, PrinterNoticeBlinksOnTheTerminalBeforeTheExitScreen) {
  PrivateScheduler spooler;
  ASSERT_TRUE(spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
  ASSERT_TRUE(spooler.AddQueue("capture", true));
  TempDirectory dir("notice-printer");
  WriteBytes(dir.Path() / "KELVANOR.CFG", "FILESPEC=*.DAT\r\nTAGFILE =NONE\r\nREPLOC  =PRINTER\r\nMYCPS   =0\r\n");
  WriteBytes(dir.Path() / "ONE.DAT", "12345");
  PtySession run(dir.Path().string(), PtySession::Program(KELVANOR_BINARY));
  ASSERT_TRUE(run.Started());
  RunToTheBrowser(run);
  run.Send("\x1b");
  ASSERT_TRUE(run.ReadUntil(ShowsPrinterNotice)) << run.Screen.Dump();
  EXPECT_FALSE(ShowsExitScreen(run.Screen));
  EXPECT_EQ(run.ReadToExit(), 0);
  EXPECT_TRUE(ShowsExitScreen(run.Screen)) << run.Screen.Dump();
  const std::string rule = std::string(77, '=') + "\r\n";
  EXPECT_EQ(spooler.WaitForJob(1), "Kelvanor                              v2.0                        By R. Velk\r\n" +
                                       rule +
                                       "\r\n\r\n\r\n"
                                       "            Total Files Tagged...........:          0\r\n"
                                       "            Total Cumulative Bytes Is....:          0\r\n"
                                       "            Total Time For All Files.....:        0.0 Minutes\r\n"
                                       "\r\n" +
                                       rule + "\f\r\n");
}

// The screen the printed report leaves: its notice, still blinking, in the plain title frame.
TEST(ReportNoticeE2eTest, PrinterReportScreen) {
  PrivateScheduler spooler;
  ASSERT_TRUE(spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
  ASSERT_TRUE(spooler.AddQueue("capture", true));
  ScriptedBackend keys;
  Program P(keys);
  P.PrinterDevice.Open(P.Io, "LPT1");
  P.Settings.CharsPerSecond = 234;
  MakeCatalogue(P, NumberedFiles(3));
  PrintTimeReport(P);
  Grid expected = picture::Parse(picture::TitleFramePicture);
  picture::Put(expected, 33, 10, "Now Printing Results", {15, 1, true});
  EXPECT_TRUE(picture::SameScreen(P.Screen.Screen(), expected));
  P.PrinterDevice.Finish();
  EXPECT_NE(spooler.WaitForJob(1).find("FILE0003.ZIP"), std::string::npos);
  EXPECT_EQ(P.Io.PendingIoError, 0);
}

// The report stage on the real terminal backend with 100,000 tagged entries, into a FIFO that the
// test reads only once it has seen the notice: the program is then inside the report, the pipe
// full, with megabytes still to come.
TEST(ReportNoticeE2eTest, LargeReportShowsItsNoticeWhileItIsWritten) {
  constexpr int Entries = 100000;
  TempDirectory dir("notice-large");
  const fs::path fifo = dir.Path() / "SENDTIME.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PtySession run(dir.Path().string(), [] {
    TerminalBackend terminal;
    if (!terminal.Start()) return 120;
    int code = 119;
    {
      Program P(terminal);
      P.Settings.CharsPerSecond = 234;
      MakeCatalogue(P, NumberedFiles(Entries));
      try {
        WriteTimeReport(P);
        ShowExitScreen(P);
      } catch (const ProgramExit& end) {
        code = end.Code;
      }
      P.Screen.Present();
    }
    terminal.Stop();
    return code;
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil(ShowsFileNotice)) << run.Screen.Dump();
  EXPECT_FALSE(run.Ended());
  EXPECT_FALSE(ShowsExitScreen(run.Screen));

  // Now the report may go on: read it all, while the terminal's output is read too.
  std::string report;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until;) {
    char buffer[65536];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got > 0) {
      report.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 && run.Ended()) {
      break;
    } else {
      run.ReadSome();
    }
  }
  ::close(reader);
  EXPECT_EQ(run.ReadToExit(), 0);
  EXPECT_TRUE(ShowsExitScreen(run.Screen)) << run.Screen.Dump();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), Entries + 10);
  EXPECT_NE(report.find("           FILE0001.ZIP          14040 Bytes  for       1.0 Minutes \r\n"), std::string::npos);
  EXPECT_NE(report.find("Total Files Tagged...........:     100000\r\n"), std::string::npos);
}

}  // namespace
