// Text files: line reading, buffered writing, the replacement of a regular file, and the error
// numbers every failure leaves.
#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "support/temp_directory.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Dir / "adir"); }
  std::string Path(const char* name) const { return (Dir / name).string(); }
  static std::string Contents(const std::string& path) { return FileBytes(path); }
  // Every name in the directory: a new file left beside the old one would show here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDirectory Temp{"files"};
  const fs::path& Dir = Temp.Path();
  IoState Io;
};

TEST_F(TextFileTest, ReadLineEndsAtCrLfCrOrLfAndStopsAtCtrlZ) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;  // the first five reads
  };
  const std::string x40(40, 'x');
  for (const Case& c : {
           Case{"one\r\ntwo\r\n", {"one", "two", "", "", ""}},
           Case{"one\ntwo\nthree", {"one", "two", "three", "", ""}},
           Case{"one\rtwo\r\r\nx", {"one", "two", "", "x", ""}},
           Case{"a\r\nb\x1A"
                "c\r\nd\r\n",
                {"a", "b", "", "", ""}},
           Case{std::string(50, 'L') + "\r\nnext", {std::string(40, 'L'), "next", "", "", ""}},
           Case{"", {"", "", "", "", ""}},
           // The CR is the last byte of one read and its LF the first of the next.
           Case{std::string(TextFile::BufferSize - 1, 'x') + "\r\nnext\r\n", {x40, "next", "", "", ""}},
           Case{"one\r\n" + std::string(TextFile::BufferSize - 6, 'x') + "\r\nnext", {"one", x40, "next", "", ""}},
           // A line that has not ended after 64 KiB ends the input; one byte less still ends well.
           Case{std::string(TextFile::LongestLine - 1, 'x') + "\r\nnext", {x40, "next", "", "", ""}},
           Case{std::string(TextFile::LongestLine, 'x') + "\r\nnext", {x40, "", "", "", ""}},
           Case{std::string(3 * TextFile::LongestLine, 'x') + "\r\nnext", {x40, "", "", "", ""}},
       }) {
    WriteBytes(Path("in"), c.Bytes);
    TextFile f(Io);
    f.OpenForReading(Path("in"));
    for (std::size_t i = 0; i < c.Lines.size(); ++i) {
      EXPECT_EQ(f.ReadLine(40), c.Lines[i]) << i << " of " << c.Bytes.substr(0, 20) << "... (" << c.Bytes.size() << ")";
    }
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

TEST_F(TextFileTest, ARegularFileIsReplacedWholeAtTheCloseAndKeepsItsMode) {
  WriteBytes(Path("out"), "old contents that are longer");
  ::chmod(Path("out").c_str(), 0640);
  const int before = ::open(Path("out").c_str(), O_RDONLY);  // a reader of the old file meanwhile
  ASSERT_GE(before, 0);
  TextFile f(Io);
  f.OpenForWriting(Path("out"));
  f.Write(std::string(TextFile::BufferSize * 3, 'n'));
  f.Flush();
  EXPECT_EQ(Contents(Path("out")), "old contents that are longer") << "nothing reaches the name before the close";
  f.Close();
  EXPECT_EQ(Io.PendingIoError, 0);
  EXPECT_EQ(Contents(Path("out")), std::string(TextFile::BufferSize * 3, 'n'));
  EXPECT_EQ(fs::status(Path("out")).permissions() & fs::perms::mask, fs::perms(0640));
  char old[64] = {};
  EXPECT_EQ(::read(before, old, sizeof old - 1), 28);
  EXPECT_STREQ(old, "old contents that are longer") << "the old file was replaced, not rewritten";
  ::close(before);
  EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "out"}));

  TextFile g(Io);
  g.OpenForWriting(Path("new"));
  g.WriteLine("created");
  g.Close();
  EXPECT_EQ(Contents(Path("new")), "created\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "new", "out"}));
}

// Root rewriting someone else's file leaves it theirs, not root's.
TEST_F(TextFileTest, AReplacedFileKeepsItsOwnerWhereTheHostAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteBytes(Path("theirs"), "old\r\n");
  ASSERT_EQ(::chown(Path("theirs").c_str(), 65534, 65534), 0);
  TextFile f(Io);
  f.OpenForWriting(Path("theirs"));
  f.WriteLine("new");
  f.Close();
  struct stat st {};
  ASSERT_EQ(::stat(Path("theirs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(Contents(Path("theirs")), "new\r\n");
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
      {"create over a directory named with a slash", [&](TextFile& f) { f.OpenForWriting(Path("adir") + "/"); }, 21},
      {"create through a file",
       [&](TextFile& f) {
         WriteBytes(Path("plain"), "x");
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
      {"create through a link loop",
       [&](TextFile& f) {
         fs::create_symlink("loop", Path("loop"));
         f.OpenForWriting(Path("loop"));
       },
       40},
  };
  for (const Case& c : cases) {
    IoState io;
    TextFile f(io);
    c.Do(f);
    EXPECT_EQ(io.PendingIoError, c.Error) << c.What;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is written in place";
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "fifo", "loop", "plain"}));
}

// A write that fails, at once or part-way, or a close that fails: the old file stays as it was,
// nothing is left beside it, and nothing more is written after the failed write. Each case runs
// on a file that fits its buffer and on one of several buffers.
TEST_F(TextFileTest, AFailedWriteOrCloseKeepsTheOldFileWhole) {
  int calls = 0;
  const auto failingWrite = [&calls](int goodCalls) {
    return [&calls, goodCalls](int fd, const void* bytes, std::size_t count) -> ssize_t {
      if (calls++ < goodCalls) return ::write(fd, bytes, (count + 1) / 2);
      errno = ENOSPC;
      return -1;
    };
  };
  struct Case {
    const char* What;
    HostFileCalls Host;
    int Error;
    int Calls;  // write calls in all; -1: any number
  };
  const std::vector<Case> cases = {
      {"write refused at once", {failingWrite(0), ::close}, 101, 1},
      {"write refused part-way", {failingWrite(3), ::close}, 101, 4},
      {"close fails",
       {::write,
        [](int fd) {
          ::close(fd);
          errno = EIO;
          return -1;
        }},
       5,
       -1},
  };
  for (const int lines : {5000, 60000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.What) + ", lines " + std::to_string(lines));
      WriteBytes(Path("out"), "the good old file\r\n");
      IoState io;
      io.Host = c.Host;
      calls = 0;
      TextFile f(io);
      f.OpenForWriting(Path("out"));
      for (int i = 0; i < lines; ++i) f.WriteLine("a new line of the file");
      f.Flush();
      f.Close();
      EXPECT_EQ(io.PendingIoError, c.Error);
      if (c.Calls >= 0) {
        EXPECT_EQ(calls, c.Calls) << "nothing is written after the failed write";
      }
      EXPECT_EQ(Contents(Path("out")), "the good old file\r\n");
      EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "out"}));
    }
  }
}

// A directory the user may not add to, holding a file the user may write: no new file can stand
// beside it, so it is rewritten in place, as it always was.
TEST_F(TextFileTest, AFileInADirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root to act as another user";
  const fs::path locked = Dir / "locked";
  fs::create_directory(locked);
  WriteBytes(locked / "out", "the old file\r\n");
  fs::permissions(locked / "out", fs::perms(0666));
  fs::permissions(locked, fs::perms(0755));
  fs::permissions(Dir, fs::perms(0755));
  const int error = RunAsUnprivilegedUser([&] {
    IoState io;
    TextFile f(io);
    f.OpenForWriting((locked / "out").string());
    f.WriteLine("new");
    f.Close();
    return io.PendingIoError;
  });
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Contents((locked / "out").string()), "new\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// The host's own refusal: a file size limit makes the kernel stop the write part-way (EFBIG),
// whether the file fits its buffer or not.
TEST_F(TextFileTest, AWriteTheHostStopsPartWayKeepsTheOldFileWhole) {
  for (const int lines : {5000, 60000}) {
    SCOPED_TRACE(lines);
    WriteBytes(Path("out"), "the good old file\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{20000, 20000};
      ::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(1);
      IoState io;
      TextFile f(io);
      f.OpenForWriting(Path("out"));
      for (int i = 0; i < lines; ++i) f.WriteLine("a new line of the file");
      f.Close();
      ::_exit(io.PendingIoError == 101 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write error was 101";
    EXPECT_EQ(Contents(Path("out")), "the good old file\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "out"}));
  }
}

// Nothing will be written once an error is pending, so a good file of the name is kept; a
// missing one is still created, as every open for writing does.
TEST_F(TextFileTest, PendingErrorStopsWritesAndReadsButKeepsAGoodFile) {
  WriteBytes(Path("in"), "line\r\n");
  Io.PendingIoError = 101;
  TextFile in(Io);
  in.OpenForReading(Path("in"));
  EXPECT_EQ(in.ReadLine(40), "");
  in.Close();
  WriteBytes(Path("out"), "old");
  TextFile out(Io);
  out.OpenForWriting(Path("out"));
  out.WriteLine("new");
  out.Close();
  EXPECT_EQ(Contents(Path("out")), "old");
  out.OpenForWriting(Path("created"));
  out.WriteLine("new");
  out.Close();
  EXPECT_TRUE(fs::is_regular_file(Path("created")));
  EXPECT_EQ(Contents(Path("created")), "");
  EXPECT_EQ(Io.PendingIoError, 101);
  EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "created", "in", "out"}));
}

TEST_F(TextFileTest, EmptyNameIsStandardOutput) {
  fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  {
    WriteBytes(Path("captured"), "");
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
