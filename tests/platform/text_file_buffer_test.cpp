// Text that meets the ends of a regular file's buffer: written line by line, built in place in
// the buffer, and as one piece longer than the buffer. Every byte arrives, in order. And room on
// the disk taken ahead, which changes nothing a reader sees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "platform/text_file.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;

namespace {

// Each writes several buffers' worth, with pieces that end at every offset of a buffer, and
// returns the bytes it wrote.
struct Writer {
  const char* What;
  std::function<std::string(TextFile&)> Write;
};
const Writer Writers[] = {
    {"lines of every length",
     [](TextFile& f) {
       std::string all;
       std::mt19937 random(7);
       for (int i = 0; all.size() < 3 * TextFile::BlockSize + 12345; ++i) {
         const std::string line(random() % 400, static_cast<char>('a' + i % 26));
         f.WriteLine(line);
         all += line + "\r\n";
       }
       return all;
     }},
    {"built in place",
     [](TextFile& f) {
       std::string all;
       for (int i = 0; all.size() < 3 * TextFile::BlockSize; ++i) {
         const std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
         // More room asked for than is used, as the reports do.
         char* at = f.Room(line.size() + 40);
         line.copy(at, line.size());
         f.Advance(line.size());
         all += line;
       }
       return all;
     }},
    {"one text longer than the buffer",
     [](TextFile& f) {
       std::string big(TextFile::BlockSize * 2 + 777, 'x');
       for (std::size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<char>('0' + i / 1000 % 10);
       f.Write("head\r\n");
       f.Write(big);
       f.WriteLine("tail");
       return "head\r\n" + big + "tail\r\n";
     }},
};

TEST(TextFileBuffer, EveryByteArrivesInOrder) {
  TempDirectory temp("buffer");
  const std::string path = (temp.Path() / "out").string();
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.What);
    WriteBytes(path, "old");
    IoState io;
    int calls = 0;
    io.Host.Write = [&calls](int fd, const void* bytes, std::size_t count) {
      ++calls;
      return ::write(fd, bytes, count);
    };
    std::string wrote;
    {
      TextFile f(io);
      f.OpenForWriting(path);
      wrote = w.Write(f);
      f.Flush();
      EXPECT_EQ(FileBytes(path), "old") << "the name is taken only at the close";
      f.Close();
    }
    EXPECT_EQ(io.PendingIoError, 0);
    EXPECT_EQ(FileBytes(path), wrote);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
    // Whole buffers go out, so a few large writes take it all.
    EXPECT_LE(calls, static_cast<int>(wrote.size() / TextFile::BlockSize) + 2);
  }
}

// The new file that stands beside the name while it is written.
std::optional<struct stat> NewFileBeside(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    struct stat st {};
    if (entry.path().filename().string().rfind(".out.", 0) == 0 && ::stat(entry.path().c_str(), &st) == 0) return st;
  }
  return std::nullopt;
}

TEST(TextFileBuffer, RoomTakenAheadKeepsTheLengthAndGoesBackAtTheClose) {
  TempDirectory temp("reserve");
  const fs::path path = temp.Path() / "out";
  constexpr std::uint64_t Ahead = 4 << 20;
  const std::string text(100000, 'r');
  IoState io;
  TextFile f(io);
  f.OpenForWriting(path.string());
  f.Reserve(Ahead);
  f.Write(text);
  f.Flush();
  const std::optional<struct stat> meanwhile = NewFileBeside(temp.Path());
  ASSERT_TRUE(meanwhile);
  EXPECT_EQ(meanwhile->st_size, static_cast<off_t>(text.size())) << "the length is what was written";
  f.Close();
  EXPECT_EQ(io.PendingIoError, 0);
  EXPECT_EQ(FileBytes(path), text);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  if (static_cast<std::uint64_t>(meanwhile->st_blocks) * 512 < Ahead) {
    GTEST_SKIP() << "this file system takes no room ahead";
  }
  EXPECT_LT(static_cast<std::uint64_t>(after.st_blocks) * 512, text.size() + 65536)
      << "the room not written into is back";
}

// Room the host will not give (on a device; more than any disk holds) is no error: the writes
// decide, as they would without it.
TEST(TextFileBuffer, RoomAheadThatTheHostRefusesIsNoError) {
  TempDirectory temp("refused");
  const std::string path = (temp.Path() / "out").string();
  for (const std::string& name : {std::string("/dev/null"), path}) {
    SCOPED_TRACE(name);
    IoState io;
    TextFile f(io);
    f.OpenForWriting(name);
    f.Reserve(std::uint64_t{1} << 50);
    f.Write(std::string(100000, 'r'));
    f.Close();
    EXPECT_EQ(io.PendingIoError, 0);
  }
  EXPECT_EQ(FileBytes(path), std::string(100000, 'r'));
}

}  // namespace
