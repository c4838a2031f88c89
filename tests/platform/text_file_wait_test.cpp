// Text files on pipes and FIFOs that do not keep up: the wait goes through the program's waiter,
// which ends it when Ctrl-C or an ending signal comes, and standard output gets its flags back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/host_wait.h"
#include "platform/program_exit.h"
#include "platform/text_file.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;

namespace {

// A waiter as the console is one: it waits briefly on the descriptor, and on its nth wait acts as
// when Ctrl-C came.
class StopOnWait : public HostWaiter {
 public:
  explicit StopOnWait(int stopAt) : StopAt(stopAt) {}
  void CheckStop() override {}
  short WaitReady(int fd, short events, std::chrono::milliseconds) override {
    Fd = fd, Events = events;
    if (++Waits >= StopAt) throw ProgramExit{255};
    pollfd watched{fd, events, 0};
    return ::poll(&watched, 1, 20) > 0 ? watched.revents : 0;
  }
  const int StopAt;
  int Waits = 0;
  int Fd = -1;
  short Events = 0;
};

// Unblocks a test whose code would otherwise hang for good: after a few seconds it runs release,
// and the test's own checks then fail.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> release)
      : Thread([this, release = std::move(release)] {
          std::unique_lock<std::mutex> lock(Mutex);
          if (!Done.wait_for(lock, std::chrono::seconds(3), [this] { return Finished; })) release();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Finished = true;
    }
    Done.notify_all();
    Thread.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  std::thread Thread;
};

// Reads a descriptor to its end, so that a writer blocked on it can go on.
void DrainToEnd(int fd) {
  char sink[4096];
  for (;;) {
    pollfd in{fd, POLLIN, 0};
    if (::poll(&in, 1, 1000) <= 0) return;
    const ssize_t got = ::read(fd, sink, sizeof sink);
    if (got == 0 || (got < 0 && errno != EAGAIN)) return;
  }
}

class TextFileWaitTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (Temp.Path() / name).string(); }
  TempDirectory Temp{"waits"};
};

TEST_F(TextFileWaitTest, AFifoThatIsNotReadIsWaitedForUntilAStop) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  StopOnWait waiter(3);
  IoState io;
  io.Waiter = &waiter;
  bool stopped = false;
  {
    Watchdog watchdog([&] { DrainToEnd(reader); });
    TextFile f(io);
    f.OpenForWriting(Path("fifo"));
    try {
      for (int i = 0; i < 1000; ++i) f.WriteLine("a line that the reader never takes");
      f.Close();
    } catch (const ProgramExit& end) {
      stopped = end.Code == 255;
    }
  }
  EXPECT_TRUE(stopped) << "the full FIFO was not waited for through the waiter";
  EXPECT_EQ(waiter.Events, POLLOUT);
  EXPECT_EQ(io.PendingIoError, 0);
  // The writer's end was closed on the way out: the reader sees the end once the bytes are read.
  DrainToEnd(reader);
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
}

TEST_F(TextFileWaitTest, AFifoReaderGetsEveryByteInPlace) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  std::string got;
  std::thread slow([&] {
    char buffer[512];
    for (;;) {
      pollfd in{reader, POLLIN, 0};
      if (::poll(&in, 1, 5000) <= 0) return;
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n == 0) return;
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  StopOnWait waiter(1000000);
  IoState io;
  io.Waiter = &waiter;
  std::string expected;
  {
    TextFile f(io);
    f.OpenForWriting(Path("fifo"));
    for (int i = 0; i < 3000; ++i) {
      f.WriteLine("line " + std::to_string(i));
      expected += "line " + std::to_string(i) + "\r\n";
    }
    f.Close();
  }
  slow.join();
  ::close(reader);
  EXPECT_EQ(io.PendingIoError, 0);
  EXPECT_EQ(got, expected);
  EXPECT_GT(waiter.Waits, 0) << "the slow reader was waited for";
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
}

TEST_F(TextFileWaitTest, AFifoWithoutDataIsWaitedForUntilAStop) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int writer = ::open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK);  // a writer that stays silent
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "one\r", 4), 4);
  StopOnWait waiter(2);
  IoState io;
  io.Waiter = &waiter;
  bool stopped = false;
  std::string first;
  {
    Watchdog watchdog([&] { (void)!::write(writer, "\n", 1); });
    TextFile f(io);
    f.OpenForReading(Path("fifo"));
    try {
      first = f.ReadLine(40);  // waits for the byte after the CR
    } catch (const ProgramExit& end) {
      stopped = end.Code == 255;
    }
  }
  ::close(writer);
  EXPECT_TRUE(stopped) << "the read did not wait through the waiter";
  EXPECT_EQ(waiter.Events, POLLIN);
  EXPECT_EQ(first, "");
}

// Standard output is shared with whoever started the program: made non-blocking only while the
// list goes there, and handed back as it was on every way out.
TEST_F(TextFileWaitTest, StandardOutputIntoAPipeGetsItsFlagsBack) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ASSERT_EQ(::fcntl(pipeEnds[0], F_SETPIPE_SZ, 4096), 4096);
  fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(pipeEnds[1], STDOUT_FILENO);
  ::close(pipeEnds[1]);
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);

  StopOnWait waiter(2);
  IoState io;
  io.Waiter = &waiter;
  bool stopped = false;
  int flagsWhileWriting = -1;
  {
    Watchdog watchdog([&] { DrainToEnd(pipeEnds[0]); });
    TextFile f(io);
    f.OpenForWriting("");
    flagsWhileWriting = ::fcntl(STDOUT_FILENO, F_GETFL);
    try {
      for (int i = 0; i < 1000; ++i) f.WriteLine("NAME-OF-A-TAGGED-FILE.ZIP");
      f.Close();
    } catch (const ProgramExit&) {
      stopped = true;
    }
  }
  const int flagsAfterStop = ::fcntl(STDOUT_FILENO, F_GETFL);

  // Drained as it goes: the whole list arrives, and the flags come back at the close.
  char held[4096];
  EXPECT_EQ(::read(pipeEnds[0], held, sizeof held), 4096) << "what the stopped list had sent";
  StopOnWait patient(1000000);
  io.Waiter = &patient;
  std::string got;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
  });
  {
    TextFile f(io);
    f.OpenForWriting("");
    for (int i = 0; i < 1000; ++i) f.WriteLine("NAME.ZIP");
    f.Close();
  }
  const int flagsAfterClose = ::fcntl(STDOUT_FILENO, F_GETFL);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  reader.join();
  ::close(pipeEnds[0]);

  EXPECT_TRUE(stopped);
  EXPECT_NE(flagsWhileWriting & O_NONBLOCK, 0);
  EXPECT_EQ(flagsAfterStop, flags);
  EXPECT_EQ(flagsAfterClose, flags);
  EXPECT_EQ(io.PendingIoError, 0);
  EXPECT_EQ(got.size(), 1000u * 10);
}

}  // namespace
