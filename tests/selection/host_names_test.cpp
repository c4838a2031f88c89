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
           Case{"12345678.ZIP", "12345678.ZIP"},   // twelve: exactly as it is
           Case{"123456789.ZIP", "1234~789.ZIP"},  // thirteen: cut
           // A series differs at the end of the stem: start, marker, last three, extension.
           Case{"IMG_20240413_120000.jpg", "IMG_~000.jpg"}, Case{"IMG_20240413_120001.jpg", "IMG_~001.jpg"},
           Case{"IMG_20240413_120002.jpg", "IMG_~002.jpg"}, Case{"transfer-log-2026.txt", "tran~026.txt"},
           Case{"holiday-photo-0001.jpeg", "hol~001.jpeg"},  // four-character extension whole
           Case{"archive.tar.gz", "archi~tar.gz"}, Case{"build-output.c", "build-~put.c"},
           Case{"averyveryverylongname", "averyver~ame"},                      // no extension
           Case{"report.backup-copy", "report.b~opy"},                         // too long to be an extension
           Case{".bash_history_old", ".bash_hi~old"},                          // a leading dot is no extension
           Case{"caf\xC3\xA9.txt", "caf\x82.txt    "},                         // UTF-8 shown in its code page 437 form
           Case{"r\xC3\xA9sum\xC3\xA9-final-version.pdf", "r\x82su~ion.pdf"},  // cut in characters, not bytes
           Case{"bad\xFF\x1B[2Jname.txt", "bad\xFF~ame.txt"},                  // not UTF-8: byte by byte
           Case{"c\x01\x1B[1m\x7F\n.t", "c\x01\x1B[1m\x7F\n.t  "},             // controls keep their codes
           Case{"\xE2\x82\xAC.txt", "?.txt       "},                           // no such character in code page 437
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
