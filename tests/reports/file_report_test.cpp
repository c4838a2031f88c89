// "SENDTIME.TXT" byte for byte, and what the report's failures leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reports/reports.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_picture.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

namespace fs = std::filesystem;

// Expected text is spelled out here and not taken from the report code, so a changed byte there
// shows up as a failure.
const std::string Header = "Kelvanor                              v2.0                        By R. Velk\r\n";
// The rule is 77 single bytes of 0xCD, a code page 437 character, not a UTF-8 sequence.
const std::string Rule = std::string(77, '\xCD') + "\r\n";

// Builds everything that follows the entry lines: two line ends, three totals, an empty line and
// the closing rule, seven line ends in all. The caller passes each value already padded to its ten
// columns. The first value is wrapped in std::string because two plain character pointers cannot
// be added.
std::string Totals(const char* count, const char* bytes, const char* minutes) {
  return "\r\n\r\n"
         "            Total Files Tagged...........: " +
         std::string(count) +
         "\r\n"
         "            Total Cumulative Bytes Is....: " +
         bytes +
         "\r\n"
         "            Total Time For All Files.....: " +
         minutes +
         " Minutes\r\n"
         "\r\n" +
         Rule;
}

// The tests name their files without a path, so they depend on Dir for the place where the report
// is written and read back.
class FileReportTest : public ScreenTest {
 protected:
  InTempDirectory Dir{"file-report"};
  // Runs before each test body. At 234 a minute is 14040 bytes, the figure behind the minutes
  // expected below; tests of other rates overwrite the setting.
  void SetUp() override { P.Settings.CharsPerSecond = 234; }
};

// The only file is untagged, so no entry line may appear and the totals stay at zero. Three line
// ends before the totals and seven within them make the ten counted below.
TEST_F(FileReportTest, NothingTaggedGivesTheTenLines) {
  MakeCatalogue(P, {{"ARC.ZIP", 1234567, false}});
  WriteTimeReport(P);
  const std::string bytes = FileBytes("SENDTIME.TXT");
  EXPECT_EQ(bytes, Header + Rule + "\r\n" + Totals("         0", "         0", "       0.0"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 10);
  EXPECT_EQ(P.Io.PendingIoError, 0);
  // The notice still blinks at its place; the frame has no key help.
  Grid expected = picture::Parse(picture::TitleFramePicture);
  // The notice is 24 characters long, so from column 29 it ends at column 52, in the middle of an
  // 80-column screen.
  picture::Put(expected, 29, 10, "Now Writing SENDTIME.TXT", {15, 1, true});
  EXPECT_TRUE(picture::SameScreen(G(), expected));
}

// The untagged file must leave no line and add nothing: the four others sum to 1001249169 bytes.
// Their unrounded minutes, 87.932 + 71225.071 + 0.040 + 1.000, give the 71314.0 of the last total.
TEST_F(FileReportTest, EntryLinesInTheirColumns) {
  MakeCatalogue(P, {{"ARC.ZIP", 1234567},
                    {"SKIPPED.TXT", 5, false},
                    {"BIG.ISO", 1000000000},
                    {"transfer-log-2026.txt", 562},
                    {"caf\xC3\xA9.txt", 14040}});
  WriteTimeReport(P);
  const std::string bytes = FileBytes("SENDTIME.TXT");
  // Eleven blanks, the name padded to 12, six blanks, the size in 9 columns and the minutes in 5.
  // The line ends with a blank before its line end.
  const std::string arc = "           ARC.ZIP             1234567 Bytes  for      87.9 Minutes ";
  // substr counts from 0 and the columns from 1, so offset 31 is column 32.
  EXPECT_EQ(arc.substr(31, 7), "1234567");  // columns 32-38
  EXPECT_EQ(arc.substr(55, 4), "87.9");     // columns 56-59
  EXPECT_EQ(bytes, Header + Rule + "\r\n" + arc + "\r\n" +
                       // ten digits: one column longer
                       "           BIG.ISO           1000000000 Bytes  for     71225.1 Minutes \r\n"
                       // longer than 12: whole, the rest moves right
                       "           transfer-log-2026.txt            562 Bytes  for       0.0 Minutes \r\n"
                       // code page 437, one byte per character
                       "           caf\x82.txt              14040 Bytes  for       1.0 Minutes \r\n" +
                       Totals("         4", "1001249169", "   71314.0"));
}

TEST_F(FileReportTest, OneFileAt234) {
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  WriteTimeReport(P);
  const std::string bytes = FileBytes("SENDTIME.TXT");
  // The search finds the label, which stands after 12 blanks. The check that follows it must stop
  // the test on a miss, since the subtraction below would then give a useless offset.
  const std::size_t last = bytes.find("Total Time");
  ASSERT_NE(last, std::string::npos);
  const std::string line = bytes.substr(last - 12, bytes.find("\r\n", last) - (last - 12));
  // 12 blanks and a label of 31 characters put the ten-column value at offsets 43 to 52, so the
  // four characters of 87.9 start at 49.
  EXPECT_EQ(line.substr(49, 4), "87.9");  // columns 50-53
  EXPECT_EQ(line.substr(53), " Minutes");
  EXPECT_EQ(line.size(), 61u);
}

// The old content is far longer than the new report, so a file that was overwritten but not cut
// short would still end in x.
TEST_F(FileReportTest, ReplacesAnExistingFile) {
  WriteBytes("SENDTIME.TXT", std::string(5000, 'x'));
  MakeCatalogue(P, {{"ARC.ZIP", 1234567, false}});
  WriteTimeReport(P);
  EXPECT_EQ(FileBytes("SENDTIME.TXT"), Header + Rule + "\r\n" + Totals("         0", "         0", "       0.0"));
}

TEST_F(FileReportTest, OtherReportsLeaveItUntouched) {
  WriteBytes("SENDTIME.TXT", "earlier report");
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  // One tagged file fits on a page with the totals, so a single key is enough for the screen
  // report to return.
  Keys.PressCode(13);
  ShowScreenReport(P);
  P.Settings.SendListName = "FILES.LST";
  WriteSendList(P);
  EXPECT_EQ(FileBytes("SENDTIME.TXT"), "earlier report");
}

// The size and the byte total are still written as usual; only the two minutes fields change to
// n/a.
TEST_F(FileReportTest, RateOfZeroOrBelowWritesNoEstimate) {
  const std::string arc = "           ARC.ZIP             1234567 Bytes  for       n/a Minutes \r\n";
  struct Case {
    std::int16_t Rate;
    bool Tagged;
    std::string Bytes;
  };
  for (const Case& c : {
           Case{0, true, Header + Rule + "\r\n" + arc + Totals("         1", "   1234567", "       n/a")},
           Case{-1, true, Header + Rule + "\r\n" + arc + Totals("         1", "   1234567", "       n/a")},
           // Nothing tagged: no division takes place, and the total is 0.0.
           Case{0, false, Header + Rule + "\r\n" + Totals("         0", "         0", "       0.0")},
           Case{-1, false, Header + Rule + "\r\n" + Totals("         0", "         0", "       0.0")},
       }) {
    // All rows share one program and one file name, so each report also has to replace the one
    // before it.
    P.Settings.CharsPerSecond = c.Rate;
    MakeCatalogue(P, {{"ARC.ZIP", 1234567, c.Tagged}});
    WriteTimeReport(P);
    EXPECT_EQ(FileBytes("SENDTIME.TXT"), c.Bytes) << c.Rate << (c.Tagged ? ", tagged" : ", nothing tagged");
  }
}

// A directory under the report's name makes the open fail. The failure does not end the program at
// once: it is kept as a pending error through the next report and takes effect at the exit screen.
TEST_F(FileReportTest, ADirectoryInItsPlaceStopsTheExitScreenWith103) {
  fs::create_directory("SENDTIME.TXT");
  MakeCatalogue(P, {{"ARC.ZIP", 1234567}});
  P.Settings.SendListName = "FILES.LST";
  WriteTimeReport(P);
  EXPECT_EQ(P.Io.PendingIoError, 103);
  EXPECT_TRUE(fs::is_empty("SENDTIME.TXT"));
  EXPECT_TRUE(picture::SameScreen(G(), picture::TitleFramePicture)) << "the notice never appeared";
  // With the error still pending, the send list is created but none of its lines are written,
  // hence a file of size 0.
  WriteSendList(P);
  EXPECT_TRUE(fs::exists("FILES.LST"));
  EXPECT_EQ(fs::file_size("FILES.LST"), 0u);
  // The exit screen ends the program by way of an exit code, which the helper hands back so that
  // the test can go on.
  EXPECT_EQ(ExitCodeOf([&] { ShowExitScreen(P); }), 103);
  // A search from the end limited to position 0 is a test for a prefix; what follows "at " is left
  // unchecked.
  EXPECT_EQ(Keys.StandardOutput.rfind("Runtime error 103 at ", 0), 0u) << Keys.StandardOutput;
  EXPECT_TRUE(picture::SameScreen(G(), picture::AboutStoppedPicture));
}

}  // namespace
