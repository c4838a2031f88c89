// The printer channel and the printed report through a private scheduler, byte for byte, and the
// printer faults that end the program with 160.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/host_wait.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "support/frozen_scheduler.h"
#include "support/private_scheduler.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

class PrinterTest : public ScreenTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
    P.PrinterDevice.Open(P.Io, "LPT1");
    P.Settings.CharsPerSecond = 234;
  }
  InTempDirectory Dir{"printer"};
  PrivateScheduler Spooler;
};

const std::string Header = "Kelvanor                              v2.0                        By R. Velk\r\n";
const std::string Rule = std::string(77, '=') + "\r\n";
const std::string FormFeed = "\f\r\n";

std::string EntryLine(int k) {
  char line[96];
  std::snprintf(line, sizeof line, "           FILE%04d.ZIP      %9d Bytes  for     %5.1f Minutes \r\n", k, 14040 * k,
                double(k));
  return line;
}

std::string Totals(int count) {
  char lines[256];
  std::snprintf(lines, sizeof lines,
                "\r\n\r\n"
                "            Total Files Tagged...........: %10d\r\n"
                "            Total Cumulative Bytes Is....: %10d\r\n"
                "            Total Time For All Files.....: %10.1f Minutes\r\n"
                "\r\n",
                count, 14040 * count * (count + 1) / 2, count * (count + 1) / 2.0);
  return lines + Rule + FormFeed;
}

TEST_F(PrinterTest, NothingReachesTheSpoolerBeforeTheFirstWrite) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  P.PrinterDevice.Finish();
  PrinterChannel other;
  other.Open(P.Io, "LPT1");
  other.Write("only this");
  other.Finish();
  EXPECT_EQ(Spooler.WaitForJob(1), "only this");
  EXPECT_EQ(Spooler.JobsPrinted(), 1);
  EXPECT_EQ(P.Io.PendingIoError, 0);
}

TEST_F(PrinterTest, EveryByteArrivesUnchangedAndEachWriteIsSentAtOnce) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  P.PrinterDevice.Write(all);
  // The scheduler holds the first write before the second is made: the document it is receiving
  // (a spool file named by a hexadecimal counter) already has every byte.
  std::uintmax_t spooled = 0;
  for (int i = 0; i < 500 && spooled < all.size(); ++i) {
    for (const auto& f : std::filesystem::directory_iterator(Spooler.Spool())) {
      if (f.path().filename().string().rfind("0", 0) == 0) spooled = f.file_size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(spooled, all.size());
  P.PrinterDevice.WriteLine("second");
  P.PrinterDevice.Finish();
  EXPECT_EQ(Spooler.WaitForJob(1), all + "second\r\n");
}

TEST_F(PrinterTest, ReportWithNothingTagged) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  MakeCatalogue(P, {{"ARC.ZIP", 1234567, false}});
  PrintTimeReport(P);  // the job is finished here, not at the end of the program
  EXPECT_TRUE(HasText(33, 10, "Now Printing Results"));
  EXPECT_TRUE(HasColours(33, 10, 20, {15, 1, true}));
  EXPECT_EQ(Spooler.WaitForJob(1), Header + Rule + "\r\n" + Totals(0));
  EXPECT_EQ(P.Io.PendingIoError, 0);
}

TEST_F(PrinterTest, FormFeedsAfterThe55thEntryLineAndEvery54More) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  struct Case {
    int Tagged;
    std::vector<int> FeedsAfter;
  };
  int job = 0;
  for (const Case& c : {Case{54, {}}, Case{55, {55}}, Case{110, {55, 109}}}) {
    SCOPED_TRACE(c.Tagged);
    MakeCatalogue(P, NumberedFiles(c.Tagged));
    PrintTimeReport(P);  // the first line starts a new job
    std::string expected = Header + Rule + "\r\n";
    for (int k = 1; k <= c.Tagged; ++k) {
      expected += EntryLine(k);
      if (std::find(c.FeedsAfter.begin(), c.FeedsAfter.end(), k) != c.FeedsAfter.end()) expected += FormFeed;
    }
    expected += Totals(c.Tagged);
    EXPECT_EQ(Spooler.WaitForJob(++job), expected);
  }
}

TEST_F(PrinterTest, RateOfZeroPrintsNoEstimate) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  P.Settings.CharsPerSecond = 0;
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  PrintTimeReport(P);
  EXPECT_EQ(Spooler.WaitForJob(1), Header + Rule + "\r\n" +
                                       "           ARC.ZIP             1234567 Bytes  for       n/a Minutes \r\n" +
                                       "\r\n\r\n"
                                       "            Total Files Tagged...........:          1\r\n"
                                       "            Total Cumulative Bytes Is....:    1234567\r\n"
                                       "            Total Time For All Files.....:        n/a Minutes\r\n"
                                       "\r\n" +
                                       Rule + FormFeed);
}

TEST_F(PrinterTest, NoDefaultDestinationIsAPrinterFault) {
  ASSERT_TRUE(Spooler.AddQueue("capture", false));
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  PrintTimeReport(P);
  EXPECT_EQ(P.Io.PendingIoError, 160);
  P.PrinterDevice.Finish();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Spooler.JobsPrinted(), 0);
}

TEST_F(PrinterTest, SchedulerGoneMidReportStopsTheSending) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  P.PrinterDevice.WriteLine("first");
  Spooler.Stop();
  for (int i = 0; i < 3; ++i) P.PrinterDevice.WriteLine("more");
  EXPECT_EQ(P.Io.PendingIoError, 160);
}

TEST_F(PrinterTest, NoSchedulerEndsTheProgramWith160AtTheExitScreen) {
  ::setenv("CUPS_SERVER", (Dir.Path() / "nobody-listens.sock").c_str(), 1);
  cupsSetServer(nullptr);
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  P.Settings.SendListName = "FILES.LST";
  PrintTimeReport(P);
  EXPECT_EQ(P.Io.PendingIoError, 160);
  EXPECT_TRUE(HasText(33, 10, "Now Printing Results"));  // written before the first line was sent
  WriteSendList(P);
  EXPECT_EQ(std::filesystem::file_size("FILES.LST"), 0u);
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 160);
  EXPECT_EQ(Keys.StandardOutput.rfind("Runtime error 160 at ", 0), 0u) << Keys.StandardOutput;
  EXPECT_FALSE(HasText(24, 1, "\x10 Welcome"));  // stopped at the first frame
}

// Stands in for the console as the host waiter: each check runs what the test gives it (which
// may end the program, as Ctrl-C does).
class TestWaiter : public HostWaiter {
 public:
  std::function<void()> OnCheck;
  void CheckStop() override {
    if (OnCheck) OnCheck();
  }
  short WaitReady(int fd, short events, std::chrono::milliseconds timeout) override {
    CheckStop();
    pollfd watched{fd, events, 0};
    const int wait = timeout.count() < 0 ? 20 : static_cast<int>(std::min<long long>(timeout.count(), 20));
    return ::poll(&watched, 1, wait) > 0 ? watched.revents : 0;
  }
};

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Ctrl-C ends a wait on a spooler that has stopped answering, at the start of the job and at its
// finish; the document is dropped, and the end of the program finds nothing left to finish.
TEST_F(PrinterTest, AStalledSpoolerIsLeftAtOnceOnCtrlC) {
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  struct Case {
    const char* Where;
    bool StartFirst;
    int JobsPrinted;  // after the scheduler goes on
  };
  // At the finish the scheduler has every byte already; it prints what it has once it goes on.
  for (const Case c : {Case{"starting the job", false, 0}, Case{"finishing the document", true, 1}}) {
    SCOPED_TRACE(c.Where);
    PrinterChannel printer;
    printer.Open(P.Io, "LPT1");
    if (c.StartFirst) printer.WriteLine("a line the spooler took");
    FrozenScheduler frozen(Spooler);
    ASSERT_TRUE(frozen.IsFrozen());
    TestWaiter waiter;
    const Clock::time_point start = Clock::now();
    waiter.OnCheck = [&] {
      if (Clock::now() - start > std::chrono::milliseconds(300)) throw ProgramExit{255};
    };
    P.Io.Waiter = &waiter;
    int code = -1;
    try {
      printer.WriteLine("header");
      printer.FinishJob();
    } catch (const ProgramExit& end) {
      code = end.Code;
    }
    std::printf("[ figure ] stalled spooler, %s: ended %lld ms after the start, Ctrl-C came at 300 ms\n", c.Where,
                MillisecondsSince(start));
    EXPECT_EQ(code, 255);
    EXPECT_EQ(P.Io.PendingIoError, 0);
    P.Io.Waiter = &P.Screen;
    frozen.Thaw();
    const Clock::time_point finish = Clock::now();
    printer.Finish();
    EXPECT_LT(MillisecondsSince(finish), 1000) << "nothing was left to finish";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Spooler.JobsPrinted(), c.JobsPrinted);
  }
}

// The scheduler dies after the report's lines and before it has taken the job: the finish fails,
// and the exit screen reports the printer fault instead of an ordinary end.
TEST(PrinterFaultTest, ASpoolerThatDiesBeforeTakingTheJobEndsWith160) {
  struct Case {
    const char* When;
    bool WhileFinishing;
  };
  for (const Case c : {Case{"gone before the finish", false}, Case{"dies while the finish waits", true}}) {
    SCOPED_TRACE(c.When);
    InTempDirectory dir{"printer-fault"};
    ScriptedBackend keys;
    Program P(keys);
    PrivateScheduler spooler;
    ASSERT_TRUE(spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
    ASSERT_TRUE(spooler.AddQueue("capture", true));
    P.PrinterDevice.Open(P.Io, "LPT1");
    P.PrinterDevice.WriteLine("the report's lines");
    ASSERT_EQ(P.Io.PendingIoError, 0);
    const pid_t pid = SchedulerPid(spooler);
    ASSERT_GT(pid, 0);
    const auto kill = [&] {
      ::kill(pid, SIGKILL);
      std::filesystem::remove(spooler.Spool().parent_path() / "state/cupsd.pid");
    };
    std::optional<FrozenScheduler> frozen;
    TestWaiter waiter;
    const Clock::time_point start = Clock::now();
    if (c.WhileFinishing) {
      frozen.emplace(spooler);
      // Only a wait on the spooler comes this late: the finish is under way.
      waiter.OnCheck = [&] {
        if (Clock::now() - start > std::chrono::milliseconds(200)) kill();
      };
      P.Io.Waiter = &waiter;
    } else {
      kill();
    }
    P.PrinterDevice.FinishJob();
    EXPECT_EQ(P.Io.PendingIoError, 160);
    P.Io.Waiter = &P.Screen;
    int code = -1;
    try {
      ShowExitScreen(P);
    } catch (const ProgramExit& end) {
      code = end.Code;
    }
    EXPECT_EQ(code, 160);
    EXPECT_EQ(keys.StandardOutput.rfind("Runtime error 160 at ", 0), 0u) << keys.StandardOutput;
  }
}

}  // namespace
