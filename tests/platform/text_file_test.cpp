// Text files: line reading, buffered writing, and the error numbers every failure leaves.
#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "support/temp_directory.h"

namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Dir / "adir"); }
  std::string Path(const char* name) const { return (Dir / name).string(); }
  static std::string Contents(const std::string& path) { return FileBytes(path); }
  TempDirectory Temp{"files"};
  const fs::path& Dir = Temp.Path();
  IoState Io;
};

TEST_F(TextFileTest, ReadLineEndsAtCrLfCrOrLfAndStopsAtCtrlZ) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;  // the first five reads
  };
  for (const Case& c : {
           Case{"one\r\ntwo\r\n", {"one", "two", "", "", ""}},
           Case{"one\ntwo\nthree", {"one", "two", "three", "", ""}},
           Case{"one\rtwo\r\r\nx", {"one", "two", "", "x", ""}},
           Case{"a\r\nb\x1A"
                "c\r\nd\r\n",
                {"a", "b", "", "", ""}},
           Case{std::string(50, 'L') + "\r\nnext", {std::string(40, 'L'), "next", "", "", ""}},
           Case{"", {"", "", "", "", ""}},
       }) {
    std::ofstream(Path("in"), std::ios::binary) << c.Bytes;
    TextFile f(Io);
    f.OpenForReading(Path("in"));
    for (std::size_t i = 0; i < c.Lines.size(); ++i) EXPECT_EQ(f.ReadLine(40), c.Lines[i]) << i << " of " << c.Bytes;
    f.Close();
    EXPECT_EQ(Io.PendingIoError, 0);
  }
}

TEST_F(TextFileTest, WritesLinesWithCrLfThroughTheBuffer) {
  TextFile f(Io);
  f.OpenForWriting(Path("out"));
  f.WriteLine("first");
  f.Write("\xCD\xCD");
  f.WriteLine();
  for (int i = 0; i < 5000; ++i) f.WriteLine("0123456789");
  f.Flush();
  f.Close();
  EXPECT_EQ(Io.PendingIoError, 0);
  const std::string got = Contents(Path("out"));
  EXPECT_EQ(got.substr(0, 11), "first\r\n\xCD\xCD\r\n");
  EXPECT_EQ(got.size(), 11u + 5000 * 12);
  EXPECT_LE(f.HostWrites(), 5) << "writes go through a buffer";
}

TEST_F(TextFileTest, OpenForWritingEmptiesAnExistingFile) {
  std::ofstream(Path("out")) << "old contents that are longer";
  TextFile f(Io);
  f.OpenForWriting(Path("out"));
  f.Write("new");
  f.Close();
  EXPECT_EQ(Contents(Path("out")), "new");
}

TEST_F(TextFileTest, FailuresLeaveTheirNumbers) {
  struct Case {
    const char* What;
    std::function<void(TextFile&)> Do;
    int Error;
  };
  const std::vector<Case> cases = {
      {"read a missing file", [&](TextFile& f) { f.OpenForReading(Path("missing")); }, 2},
      {"read a directory", [&](TextFile& f) { f.OpenForReading(Path("adir")); }, 21},
      {"create in a missing directory", [&](TextFile& f) { f.OpenForWriting(Path("nowhere/x")); }, 2},
      {"create over a directory", [&](TextFile& f) { f.OpenForWriting(Path("adir")); }, 21},
      {"create through a file",
       [&](TextFile& f) {
         std::ofstream(Path("plain")) << "x";
         f.OpenForWriting(Path("plain") + "/x");
       },
       20},
      {"close after a failed create",
       [&](TextFile& f) {
         f.OpenForWriting(Path("adir"));
         f.Flush();
         f.Close();
       },
       103},
      {"full disk",
       [&](TextFile& f) {
         f.OpenForWriting("/dev/full");
         f.WriteLine("x");
         f.Flush();
       },
       101},
      {"write to a file never opened", [&](TextFile& f) { f.Write("x"); }, 103},
      {"create over a FIFO nobody reads",
       [&](TextFile& f) {
         ::mkfifo(Path("fifo").c_str(), 0600);
         f.OpenForWriting(Path("fifo"));
       },
       6},
  };
  for (const Case& c : cases) {
    IoState io;
    TextFile f(io);
    c.Do(f);
    EXPECT_EQ(io.PendingIoError, c.Error) << c.What;
  }
}

TEST_F(TextFileTest, PendingErrorStopsWritesAndReadsButNotOpens) {
  std::ofstream(Path("in")) << "line\r\n";
  Io.PendingIoError = 101;
  TextFile in(Io);
  in.OpenForReading(Path("in"));
  EXPECT_EQ(in.ReadLine(40), "");
  in.Close();
  std::ofstream(Path("out")) << "old";
  TextFile out(Io);
  out.OpenForWriting(Path("out"));
  out.WriteLine("new");
  out.Close();
  EXPECT_EQ(Contents(Path("out")), "") << "created or emptied, but nothing written";
  EXPECT_EQ(Io.PendingIoError, 101);
}

TEST_F(TextFileTest, EmptyNameIsStandardOutput) {
  fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  {
    std::ofstream(Path("captured"));
    const int fd = ::open(Path("captured").c_str(), O_WRONLY);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  TextFile f(Io);
  f.OpenForWriting("");
  f.WriteLine("A.TXT");
  f.Flush();
  f.Close();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(Contents(Path("captured")), "A.TXT\r\n");
  EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1) << "standard output stays open";

  std::string screen;
  Io.StandardOutputToScreen = [&](std::string_view bytes) { screen.append(bytes); };
  TextFile g(Io);
  g.OpenForWriting("");
  g.WriteLine("B.TXT");
  g.Close();
  EXPECT_EQ(screen, "B.TXT\r\n");
}

}  // namespace
