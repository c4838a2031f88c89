// Names that hold control characters, in a real directory, through every stage that shows or
// writes a name: the browser, the screen report, "SENDTIME.TXT", the print job (a private print
// scheduler) and the send list. They are never listed; their neighbours are, everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/reports.h"
#include "selection/host_names.h"
#include "selection/selection.h"
#include "support/directory_order.h"
#include "support/private_scheduler.h"
#include "support/screen_test.h"
#include "support/temp_directory.h"

namespace {
namespace fs = std::filesystem;

const std::vector<std::string> Hostile = {
    "line\nfeed.txt", "carriage\rreturn.txt", "esc\x1B[2J.txt", "bell\x07.txt",
    "del\x7F.txt",    "lone\x9B.txt",         "c1\xC2\x9B.txt",
};
const std::vector<std::string> Neighbours = {"before.txt", "caf\xC3\xA9.txt", "after.dat", "snow\xE2\x9B\x84.txt"};

// The bytes below 32 a text holds, other than the given ones.
std::string ControlsBesides(const std::string& text, std::string_view allowed) {
  std::string found;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 || b == 127) && allowed.find(c) == std::string_view::npos) found += c;
  }
  return found;
}

class HostileNamesTest : public ScreenTest {
 protected:
  InTempDirectory Dir{"hostile"};
  PrivateScheduler Spooler;
};

TEST_F(HostileNamesTest, ControlCharactersInNamesReachNoScreenFileJobOrList) {
  ASSERT_TRUE(Spooler.Started()) << "cupsd did not start (needs root and cups-daemon)";
  ASSERT_TRUE(Spooler.AddQueue("capture", true));
  int size = 100;
  for (const std::string& name : Hostile) WriteBytes(name, std::string(size++, 'x'));
  for (const std::string& name : Neighbours) WriteBytes(name, std::string(size++, 'x'));
  std::vector<std::string> listed;  // the neighbours, in the directory's own order
  for (const std::string& name : DirectoryOrder()) {
    if (std::find(Neighbours.begin(), Neighbours.end(), name) != Neighbours.end()) listed.push_back(name);
  }
  ASSERT_EQ(listed.size(), Neighbours.size());

  P.PrinterDevice.Open(P.Io, "LPT1");
  P.Settings.CharsPerSecond = 234;
  P.Settings.SendListName = "FILES.LST";
  P.SearchSpec = "*.*";
  BuildCatalogue(P);
  for (int i = 0; i < 12; ++i) Keys.PressCode(32), Keys.PressScan(ScanCode::Down);
  Keys.PressCode(27);
  BrowseCatalogue(P);
  EXPECT_EQ(P.EntryCount, static_cast<int>(listed.size()) + 1);
  EXPECT_EQ(P.TaggedCount, static_cast<int>(listed.size()));
  // The browser's rows: the neighbours and nothing else.
  for (int r = 1; r <= 11; ++r) {
    const std::string want = r <= static_cast<int>(listed.size()) ? ScreenName(listed[r - 1]) : std::string(12, ' ');
    EXPECT_EQ(CellCodes(G(), 23, 8 + r, 12), want) << "row " << r << "\n" << DumpScreen(G());
  }

  Keys.PressCode(13);
  ShowScreenReport(P);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(CellCodes(G(), 12, 6 + static_cast<int>(i), 12), ScreenName(listed[i])) << DumpScreen(G());
  }
  EXPECT_EQ(CellCodes(G(), 12, 6 + static_cast<int>(listed.size()), 12), std::string(12, ' '));

  WriteTimeReport(P);
  PrintTimeReport(P);
  P.PrinterDevice.Finish();
  WriteSendList(P);
  EXPECT_EQ(P.Io.PendingIoError, 0);

  const std::string report = FileBytes("SENDTIME.TXT");
  const std::string job = Spooler.WaitForJob(1);
  ASSERT_FALSE(job.empty());
  for (const std::string& name : listed) {
    EXPECT_NE(report.find(ReportName(name)), std::string::npos) << name;
    EXPECT_NE(job.find(ReportName(name)), std::string::npos) << name;
  }
  EXPECT_EQ(ControlsBesides(report, "\r\n"), "");
  EXPECT_EQ(ControlsBesides(job, "\r\n\f"), "");
  EXPECT_EQ(report.find('\x9B'), std::string::npos);
  std::string list;
  for (std::string name : listed) list += name.append(name.size() < 12 ? 12 - name.size() : 0, ' ') + "\r\n";
  EXPECT_EQ(FileBytes("FILES.LST"), list);
}

}  // namespace
