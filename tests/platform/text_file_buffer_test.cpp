// Text that meets the ends of a regular file's buffer: written line by line, built in place in
// the buffer, and as one piece longer than the buffer. Every byte arrives, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

}  // namespace
