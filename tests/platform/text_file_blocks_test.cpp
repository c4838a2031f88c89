// Regular files written in blocks on a thread of the file's own: every byte in order, the old file
// kept on a stop or when the file is given up, and the program's thread for everything else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/host_wait.h"
#include "platform/program_exit.h"
#include "platform/text_file.h"
#include "support/temp_directory.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

// The threads that made the host's write calls, and how many there were.
struct WriteLog {
  std::mutex Lock;
  std::set<std::thread::id> Threads;
  int Calls = 0;
  HostFileCalls Host() {
    HostFileCalls host;
    host.Write = [this](int fd, const void* bytes, std::size_t count) {
      {
        const std::lock_guard<std::mutex> hold(Lock);
        Threads.insert(std::this_thread::get_id());
        ++Calls;
      }
      return ::write(fd, bytes, count);
    };
    return host;
  }
};

// The ending signals as the console sees them: CheckStop throws once one has come.
class SignalledWaiter : public HostWaiter {
 public:
  std::atomic<bool> Came{false};
  void CheckStop() override {
    if (Came) throw ProgramExit{128 + 15, 15};
  }
  short WaitReady(int, short, std::chrono::milliseconds) override {
    CheckStop();
    return 0;
  }
};

class TextFileBlocks : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (Temp.Path() / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Temp.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDirectory Temp{"blocks"};
};

// Ways of putting text into a file, each several blocks long, with lines that meet the ends of
// the blocks at every offset; each returns the bytes it wrote.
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
         char* at = f.Room(line.size() + 40);
         line.copy(at, line.size());
         f.Advance(line.size());
         all += line;
       }
       return all;
     }},
    {"one text longer than a block",
     [](TextFile& f) {
       std::string big(TextFile::BlockSize * 2 + 777, 'x');
       for (std::size_t i = 0; i < big.size(); i += 1000) big[i] = static_cast<char>('0' + i / 1000 % 10);
       f.Write("head\r\n");
       f.Write(big);
       f.WriteLine("tail");
       return "head\r\n" + big + "tail\r\n";
     }},
};

TEST_F(TextFileBlocks, ARegularFileArrivesWholeFromAThreadOfItsOwn) {
  for (const Writer& w : Writers) {
    SCOPED_TRACE(w.What);
    WriteBytes(Path("out"), "old");
    WriteLog log;
    IoState io;
    io.Host = log.Host();
    std::string wrote;
    {
      TextFile f(io);
      f.OpenForWriting(Path("out"));
      wrote = w.Write(f);
      f.Flush();
      EXPECT_EQ(FileBytes(Path("out")), "old") << "the name is taken only at the close";
      f.Close();
      EXPECT_EQ(f.HostWrites(), log.Calls);
    }
    EXPECT_EQ(io.PendingIoError, 0);
    EXPECT_EQ(FileBytes(Path("out")), wrote);
    EXPECT_EQ(Names(), (std::vector<std::string>{"out"}));
    EXPECT_GT(log.Calls, 3);
    EXPECT_EQ(log.Threads.count(std::this_thread::get_id()), 0u) << "written on the file's own thread";
  }
}

// A device, a FIFO or standard output may wait for a reader, and that wait must stay stoppable:
// they are written from the program's own thread.
TEST_F(TextFileBlocks, OtherOutputsAreWrittenFromTheProgramsThread) {
  struct Case {
    const char* What;
    std::string Name;
  };
  const int saved = ::dup(STDOUT_FILENO);
  const int captured = ::open(Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(captured, 0);
  for (const Case& c : {Case{"a device", "/dev/null"}, Case{"standard output into a file", ""}}) {
    SCOPED_TRACE(c.What);
    WriteLog log;
    IoState io;
    io.Host = log.Host();
    TextFile f(io);
    fflush(stdout);
    ::dup2(captured, STDOUT_FILENO);
    f.OpenForWriting(c.Name);
    const std::string wrote = Writers[0].Write(f);
    f.Close();
    ::dup2(saved, STDOUT_FILENO);
    EXPECT_EQ(io.PendingIoError, 0);
    EXPECT_GT(log.Calls, 3);
    EXPECT_EQ(log.Threads, std::set<std::thread::id>{std::this_thread::get_id()});
    if (c.Name.empty()) {
      EXPECT_EQ(FileBytes(Path("stdout")), wrote);
    }
  }
  ::close(captured);
  ::close(saved);
}

// A signal that interrupted the thread's write ends the program at the next hand-over, when it
// is one that ends it; otherwise the write goes on. Either way the old file stays whole until
// the file is complete.
TEST_F(TextFileBlocks, AnInterruptedWriteStopsTheProgramOnlyForAnEndingSignal) {
  for (const int interruptedCall : {1, 3}) {
    for (const bool ending : {true, false}) {
      SCOPED_TRACE("call " + std::to_string(interruptedCall) + (ending ? ", ending" : ", not ending"));
      WriteBytes(Path("out"), "the good old file\r\n");
      SignalledWaiter waiter;
      IoState io;
      io.Waiter = &waiter;
      std::atomic<int> calls{0};
      io.Host.Write = [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
        if (++calls == interruptedCall) {
          waiter.Came = ending;
          errno = EINTR;
          return -1;
        }
        return ::write(fd, bytes, count);
      };
      std::string wrote;
      bool stopped = false;
      try {
        TextFile f(io);
        f.OpenForWriting(Path("out"));
        wrote = Writers[0].Write(f);
        f.Close();
      } catch (const ProgramExit& end) {
        stopped = end.Signal == 15;
      }
      const int callsAtTheEnd = calls;
      EXPECT_EQ(stopped, ending);
      EXPECT_EQ(io.PendingIoError, 0);
      EXPECT_EQ(FileBytes(Path("out")), ending ? "the good old file\r\n" : wrote);
      EXPECT_EQ(Names(), (std::vector<std::string>{"out"}));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(calls, callsAtTheEnd) << "nothing is written once the file is gone";
    }
  }
}

// A file given up while its thread is in a write (the stack unwinding after Ctrl-C, say): the
// write ends before the file is gone, nothing more is written, and the old file stays whole.
TEST_F(TextFileBlocks, AFileGivenUpWhileItsThreadWritesEndsTheThreadFirst) {
  WriteBytes(Path("out"), "the good old file\r\n");
  std::mutex lock;
  std::condition_variable changed;
  bool open = false, fileAlive = true, calledAfterTheEnd = false, descriptorClosedUnderTheWrite = false;
  int inWrite = 0;
  IoState io;
  io.Host.Write = [&](int fd, const void* bytes, std::size_t count) -> ssize_t {
    std::unique_lock<std::mutex> hold(lock);
    if (!fileAlive) calledAfterTheEnd = true;
    ++inWrite;
    changed.notify_all();
    // Bounded, so that a file that writes on the caller's thread fails the test, not hangs it.
    changed.wait_for(hold, std::chrono::seconds(5), [&] { return open; });
    hold.unlock();
    // A slow disk: whatever waits for this write waits a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const bool stillOpen = ::fcntl(fd, F_GETFD) != -1;
    const ssize_t wrote = ::write(fd, bytes, count);
    hold.lock();
    if (!stillOpen) descriptorClosedUnderTheWrite = true;
    --inWrite;
    return wrote;
  };
  {
    TextFile f(io);
    f.OpenForWriting(Path("out"));
    // Two full blocks handed over and a third begun: the first is in its write, the second waits.
    for (std::size_t done = 0; done < 2 * TextFile::BlockSize + 100; done += 24) f.WriteLine("a new line of the file");
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(5), [&] { return inWrite == 1; }));
    open = true;
    changed.notify_all();
  }
  std::unique_lock<std::mutex> hold(lock);
  fileAlive = false;
  EXPECT_EQ(inWrite, 0) << "a write outlived the file";
  hold.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  hold.lock();
  EXPECT_FALSE(calledAfterTheEnd);
  EXPECT_FALSE(descriptorClosedUnderTheWrite) << "its number may belong to another file by then";
  EXPECT_EQ(io.PendingIoError, 0);
  EXPECT_EQ(FileBytes(Path("out")), "the good old file\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"out"}));
}

// With no thread to be had (a user at the limit of processes), the file is written all the same.
TEST_F(TextFileBlocks, WithoutAThreadTheFileIsWrittenAllTheSame) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root to act as another user";
  fs::permissions(Temp.Path(), fs::perms(0777));
  const std::string expected = [] {
    std::string all;
    for (int i = 0; i < 60000; ++i) all += "a new line of the file\r\n";
    return all;
  }();
  const int result = RunAsUnprivilegedUser([&] {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 3;
    try {
      std::thread probe([] {});
      probe.join();
      return 4;
    } catch (const std::system_error&) {
    }
    IoState io;
    TextFile f(io);
    f.OpenForWriting(Path("out"));
    for (int i = 0; i < 60000; ++i) f.WriteLine("a new line of the file");
    f.Close();
    return io.PendingIoError == 0 ? 0 : 2;
  });
  if (result == 4) GTEST_SKIP() << "the host lets this user start threads past its limit";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileBytes(Path("out")), expected);
}

}  // namespace
