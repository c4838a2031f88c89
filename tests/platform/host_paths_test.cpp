// Output names typed in capitals, resolved against what the host already holds.
#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_directory.h"

namespace {
namespace fs = std::filesystem;

// Each part of a name is matched on its own: OUT\SUB\FILES.LST finds Out/Sub, and FILES.LST, which
// matches nothing, stays as typed. When the directory is missing the whole name comes back
// untouched, backslash included.
TEST(HostPaths, OutputNamesTakeTheHostsSpellingWhereItHasOne) {
  struct Case {
    const char* What;
    std::vector<const char*> Directories, Files;  // made before the name is resolved
    const char* Given;
    const char* Resolved;
  };
  // In the code page 437 case the typed bytes 0x90 and 0x8E are capital É and Ä; they must match
  // the lower-case é and ä that the host holds as UTF-8.
  for (const Case& c : {
           Case{"new file in an existing directory", {"out"}, {}, "OUT/LIST.TXT", "out/LIST.TXT"},
           Case{"existing file in another case", {"out"}, {"out/list.txt"}, "OUT/LIST.TXT", "out/list.txt"},
           Case{"the exact name first", {}, {"list.txt", "LIST.TXT"}, "LIST.TXT", "LIST.TXT"},
           Case{"first other spelling", {}, {"List.Txt"}, "LIST.TXT", "List.Txt"},
           Case{"backslashes separate", {"Out/Sub"}, {}, "OUT\\SUB\\FILES.LST", "Out/Sub/FILES.LST"},
           Case{"a directory is no file", {"out", "out/list.txt"}, {}, "OUT/LIST.TXT", "out/LIST.TXT"},
           Case{"missing directory: as given", {}, {}, "NOWHERE/LIST.TXT", "NOWHERE/LIST.TXT"},
           Case{"missing, backslash: as given", {}, {}, "NOWHERE\\LIST.TXT", "NOWHERE\\LIST.TXT"},
           Case{"plain new name", {}, {}, "FILES.LST", "FILES.LST"},
           Case{"code page 437 letters",
                {"caf\xC3\xA9"},
                {"caf\xC3\xA9/\xC3\xA4.lst"},
                "CAF\x90/\x8E.LST",
                "caf\xC3\xA9/\xC3\xA4.lst"},
           Case{"standard output", {}, {}, "", ""},
       }) {
    // A fresh directory for every case, since a list.txt left by one would change what the next
    // resolves to.
    InTempDirectory here("paths");
    // Directories come first because some files lie inside them.
    for (const char* d : c.Directories) fs::create_directories(d);
    for (const char* f : c.Files) WriteBytes(f, "x");
    EXPECT_EQ(ResolveOutputName(c.Given), c.Resolved) << c.What;
  }
}

TEST(HostPaths, AbsoluteDirectoriesResolveToo) {
  TempDirectory dir("paths");
  fs::create_directory(dir.Path() / "Lists");
  // Only Lists exists, so LISTS changes its spelling while A.LST stays in capitals.
  const std::string typed = (dir.Path() / "LISTS" / "A.LST").string();
  EXPECT_EQ(ResolveOutputName(typed), (dir.Path() / "Lists" / "A.LST").string());
}

}  // namespace
