// Names as the screens and the report file show them.
#include "selection/host_names.h"

#include <gtest/gtest.h>

namespace {

TEST(HostNames, ScreenNameAlwaysFillsTwelveCells) {
  struct Case {
    const char* Host;
    const char* Shown;
  };
  for (const Case& c : {
           Case{"A.TXT       ", "A.TXT       "}, Case{"README.TXT", "README.TXT  "},
           Case{"12345678.ZIP", "12345678.ZIP"}, Case{"transfer-log-2026.txt", "transfe~.txt"},
           Case{"archive.tar.gz", "archive.~.gz"}, Case{"averyveryverylongname", "averyver~ame"},
           Case{"caf\xC3\xA9.txt", "caf\x82.txt    "},              // UTF-8 shown in its code page 437 form
           Case{"bad\xFF\x1B[2Jname.txt", "bad\xFF\x1B[2~.txt"},    // not UTF-8: byte by byte
           Case{"c\x01\x1B[1m\x7F\n.t", "c\x01\x1B[1m\x7F\n.t  "},  // controls keep their codes
           Case{"\xE2\x82\xAC.txt", "?.txt       "},                // no such character in code page 437
       }) {
    const std::string shown = ScreenName(c.Host);
    EXPECT_EQ(shown.size(), 12u) << c.Host;
    EXPECT_EQ(shown, c.Shown) << c.Host;
  }
}

TEST(HostNames, ReportNameIsNeverCut) {
  EXPECT_EQ(ReportName("A.TXT"), "A.TXT       ");
  EXPECT_EQ(ReportName("transfer-log-2026.txt"), "transfer-log-2026.txt");
  EXPECT_EQ(ReportName("\xC3\xA9t\xC3\xA9.doc"), "\x82t\x82.doc     ");
}

}  // namespace
