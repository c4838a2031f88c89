// The terminal backend on a pseudo-terminal of its own: a child process whose controlling terminal
// it is runs the backend, the test plays the person at the other end and looks at the terminal's
// modes from outside.
#include "console/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/key_decoder.h"
#include "console/primitives.h"
#include "console/scripted_backend.h"
#include "platform/io_state.h"
#include "platform/program_exit.h"
#include "support/terminal_model.h"

namespace {
using Clock = std::chrono::steady_clock;

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

winsize Size(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

class PtyChild {
 public:
  // Runs `body` in a child on a new terminal of that size; its result is the child's exit code.
  // The child draws "ready" once the backend has started. The terminal's modes as the child
  // found them are in Found.
  explicit PtyChild(const std::function<int(TerminalBackend&)>& body, winsize size = Size(80, 25)) {
    if (::openpty(&Master, &Slave, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(Slave, &Found);
    Pid = ::fork();
    if (Pid == 0) {
      ::close(Master);
      ::setsid();
      ::ioctl(Slave, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(Slave, fd);
      if (Slave > 2) ::close(Slave);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // the crashes below leave no core files
      int code = 100;
      {
        TerminalBackend terminal;
        if (terminal.Start()) {
          Grid ready;
          for (int i = 0; i < 5; ++i) ready.At(1 + i, 1).Char = static_cast<std::uint8_t>("ready"[i]);
          terminal.Present(ready, 10, 10);
          try {
            code = body(terminal);
          } catch (const ProgramExit& end) {
            code = end.Code;
          }
        }
      }
      ::_exit(code);
    }
  }

  ~PtyChild() {
    if (Pid > 0 && !Reaped) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
    if (Master >= 0) ::close(Master);
    if (Slave >= 0) ::close(Slave);
  }

  bool WaitFor(const std::string& text) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Seen.find(text) == std::string::npos) {
      if (!ReadSome(until)) return false;
    }
    return true;
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits until the child has read everything typed so far.
  bool Consumed() {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    for (int waiting = 1; waiting > 0;) {
      if (::ioctl(Slave, FIONREAD, &waiting) != 0 || Clock::now() > until) return false;
      ReadSome(Clock::now() + std::chrono::milliseconds(5));
    }
    return true;
  }

  void Resize(int columns, int rows) {
    const winsize size = Size(columns, rows);
    ASSERT_EQ(::ioctl(Master, TIOCSWINSZ, &size), 0);
  }

  termios Modes() const {
    termios now{};
    ::tcgetattr(Slave, &now);
    return now;
  }

  // How the child ended, as waitpid tells it; -1 when it did not end within the wait (it is then
  // killed).
  int WaitStatus() {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      int status = 0;
      if (::waitpid(Pid, &status, WNOHANG) == Pid) {
        Reaped = true;
        return status;
      }
      if (Clock::now() > until) return -1;
      ReadSome(Clock::now() + std::chrono::milliseconds(10));  // keeps the child's writes flowing
    }
  }

  // The child's exit code; 1000 and the signal when a signal ended it.
  int ExitCode() {
    const int status = WaitStatus();
    if (status == -1) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  pid_t Pid = -1;
  int Master = -1, Slave = -1;
  termios Found{};
  std::string Seen;

 private:
  bool ReadSome(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd in{Master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(Master, buffer, sizeof buffer);
    if (got <= 0) return false;
    Seen.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  bool Reaped = false;
};

TEST(TerminalBackendTest, KeysArriveDecodedThroughTheTerminal) {
  PtyChild child([](TerminalBackend& terminal) {
    const std::optional<Key> first = terminal.WaitKey();
    const std::optional<Key> second = terminal.WaitKey();
    return first == Key{0, 72} && second == Key{27, 0} ? 0 : 1;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  child.Type("\x1b[A");
  child.Type("\x1b");
  EXPECT_EQ(child.ExitCode(), 0);
}

std::string Describe(const std::optional<Key>& key) {
  if (!key) return "break ";
  return key->Code != 0 ? std::to_string(key->Code) + " " : "0/" + std::to_string(key->Scan) + " ";
}

// Raw bytes scripted in tests stand for what the terminal gives for the same bytes, each read
// followed by a pause.
TEST(TerminalBackendTest, ScriptedRawBytesDecodeAsTheTerminalDoes) {
  const std::vector<std::string> reads = {"\x1b[17;2~",
                                          "\x1b\r",
                                          "\x1b",
                                          "\x1bOP",
                                          "\xc3\xa9",
                                          "\x1b[1;5A",
                                          "a\x1b"
                                          "b",
                                          "\x1bO",
                                          "\x1b\x1b[A",
                                          "\x03"};
  ScriptedBackend scripted;
  std::string expected;
  for (const std::string& bytes : reads) scripted.PushBytes(bytes);
  while (scripted.KeysLeft() > 0) {
    const std::optional<Key> key = scripted.WaitKey();
    if (!key) scripted.TakeBreak();
    expected += Describe(key);
  }

  PtyChild child([](TerminalBackend& terminal) {
    std::string got = "keys: ";
    for (;;) {
      const std::optional<Key> key = terminal.WaitKey();
      if (!key) terminal.TakeBreak();
      if (key == Key{'#', 0}) break;
      got += Describe(key);
    }
    terminal.WriteStandardOutput(got + "\n");
    return 0;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  for (const std::string& bytes : reads) {
    child.Type(bytes);
    ASSERT_TRUE(child.Consumed());
    // Longer than the Esc wait: the next read stands on its own.
    std::this_thread::sleep_for(KeyDecoder::EscWait + std::chrono::milliseconds(50));
  }
  child.Type("#");
  ASSERT_TRUE(child.WaitFor("\n"));
  EXPECT_EQ(child.ExitCode(), 0);
  const std::size_t at = child.Seen.find("keys: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(child.Seen.substr(at + 6, child.Seen.find('\n', at) - at - 6), expected);
}

TEST(TerminalBackendTest, TextWritesNoticeACtrlCWaitingInTheInput) {
  // Never waiting for a key, as a long drawing would: the break must still be seen.
  PtyChild child([](TerminalBackend& terminal) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
      if (terminal.TakeBreak()) return terminal.TakeBreak() ? 2 : 0;  // and only once
    }
    return 1;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  child.Type("ab\x03");
  EXPECT_EQ(child.ExitCode(), 0);
}

TEST(TerminalBackendTest, SleepEndsAtSigterm) {
  PtyChild child([](TerminalBackend& terminal) {
    terminal.Sleep(std::chrono::minutes(5));
    return 1;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  ::kill(child.Pid, SIGTERM);
  EXPECT_EQ(child.ExitCode(), 128 + SIGTERM);
  EXPECT_TRUE(SameModes(child.Modes(), child.Found));
}

// A notice drawn before long work is on the terminal, blinking, while the work runs.
TEST(TerminalBackendTest, APresentedNoticeIsOnTheTerminalBeforeTheWork) {
  PtyChild child([](TerminalBackend& terminal) {
    IoState io;
    Console console(terminal, io);
    SetColors(console, 1, 143);
    console.MoveCursor(28, 12);
    console.WriteText("Now Writing SENDTIME.TXT");
    console.Present();
    terminal.Sleep(std::chrono::minutes(5));  // the work: nothing presents meanwhile
    return 1;
  });
  ASSERT_TRUE(child.WaitFor("SENDTIME.TXT"));
  TerminalModel t(80, 25);
  t.Play(child.Seen);
  EXPECT_TRUE(t.Faults.empty()) << t.Faults.front();
  for (int i = 0; i < 24; ++i) {
    const TerminalModel::Shown& c = t.At(28 + i, 12);
    EXPECT_EQ(c.Char, static_cast<char32_t>("Now Writing SENDTIME.TXT"[i])) << i;
    EXPECT_EQ(c.Fg, 97) << i;
    EXPECT_EQ(c.Bg, 44) << i;
    EXPECT_TRUE(c.Blink || c.Char == U' ') << i;
  }
  ::kill(child.Pid, SIGTERM);
  EXPECT_EQ(child.ExitCode(), 128 + SIGTERM);
}

TEST(TerminalBackendTest, ResizeRedrawsTheWholeGrid) {
  PtyChild child([](TerminalBackend& terminal) {
    terminal.WaitKey();  // the resize comes while the program waits
    return 0;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  child.Resize(60, 20);
  EXPECT_TRUE(child.WaitFor("80 x 25 (now 60 x 20)"));
  EXPECT_EQ(child.Seen.find("\x1b[8;25;80t"), std::string::npos) << "made small by the user, not asked to grow";
  child.Seen.clear();
  child.Resize(100, 30);
  EXPECT_TRUE(child.WaitFor("ready"));
  EXPECT_NE(child.Seen.find("\x1b[2J"), std::string::npos);  // the rest of the larger window is cleared
  child.Type("x");
  EXPECT_EQ(child.ExitCode(), 0);
}

// Too small at the start: the terminal is asked once to grow; while the request for a larger
// window shows, keys are dropped, and the break key still acts.
TEST(TerminalBackendTest, SmallTerminalIsAskedToGrowAndDropsKeysMeanwhile) {
  PtyChild child(
      [](TerminalBackend& terminal) {
        const std::optional<Key> key = terminal.WaitKey();
        return key ? key->Code : 200;
      },
      Size(60, 20));
  ASSERT_TRUE(child.WaitFor("80 x 25 (now 60 x 20)"));
  EXPECT_EQ(child.Seen.find("ready"), std::string::npos) << "the grid is not drawn";
  child.Type("ab");
  ASSERT_TRUE(child.Consumed());
  child.Resize(80, 25);
  ASSERT_TRUE(child.WaitFor("ready"));
  child.Resize(70, 20);
  ASSERT_TRUE(child.WaitFor("(now 70 x 20)"));
  child.Type("c");
  ASSERT_TRUE(child.Consumed());
  int asked = 0;
  for (std::size_t at = 0; (at = child.Seen.find("\x1b[8;25;80t", at)) != std::string::npos; ++at) ++asked;
  EXPECT_EQ(asked, 1) << "asked once, at the start";
  child.Resize(81, 26);
  child.Seen.erase(0, child.Seen.find("(now 70 x 20)"));
  ASSERT_TRUE(child.WaitFor("ready"));
  child.Type("z");
  EXPECT_EQ(child.ExitCode(), 'z');

  PtyChild interrupted(
      [](TerminalBackend& terminal) {
        const std::optional<Key> key = terminal.WaitKey();
        return key ? key->Code : 200;
      },
      Size(60, 20));
  ASSERT_TRUE(interrupted.WaitFor("80 x 25 (now 60 x 20)"));
  EXPECT_NE(interrupted.Seen.find("\x1b[8;25;80t"), std::string::npos);
  interrupted.Type("\x03");
  EXPECT_EQ(interrupted.ExitCode(), 200);
}

[[noreturn]] void Throw() { throw std::runtime_error("not caught by anyone"); }
void CallWithoutExceptions(void (*f)()) noexcept { f(); }

int Deeper(volatile int* depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(*depth);
  *depth = *depth + 1;
  if (*depth > 1000000000) return 0;  // far beyond any stack
  return Deeper(depth) + frame[0];
}

// A crash hands the terminal back as it was found, cursor shown, and the process still dies of
// the signal.
TEST(TerminalBackendTest, CrashesRestoreTheTerminalAndDieOfTheirSignal) {
  struct Case {
    const char* What;
    int Signal;
    std::function<void()> Crash;
  };
  const std::vector<Case> cases = {
      {"abort", SIGABRT, [] { std::abort(); }},
      {"std::terminate", SIGABRT, [] { std::terminate(); }},
      {"an exception through noexcept", SIGABRT, [] { CallWithoutExceptions(Throw); }},
      {"a write to a read-only page", SIGSEGV,
       [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         *static_cast<volatile char*>(page) = 1;
       }},
      {"a stack overflow", SIGSEGV,
       [] {
         volatile int depth = 0;
         Deeper(&depth);
       }},
      {"a read past the end of a mapped file", SIGBUS,
       [] {
         FILE* empty = std::tmpfile();
         void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(empty), 0);
         (void)*static_cast<volatile char*>(page);
       }},
      {"SIGFPE", SIGFPE, [] { ::raise(SIGFPE); }},
      {"SIGILL", SIGILL, [] { ::raise(SIGILL); }},
      {"SIGABRT from outside", SIGABRT, [] { ::kill(::getpid(), SIGABRT); }},
  };
  for (const Case& c : cases) {
    PtyChild child([&c](TerminalBackend&) {
      c.Crash();
      return 0;
    });
    ASSERT_TRUE(child.WaitFor("ready")) << c.What;
    const int status = child.WaitStatus();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << c.What << ": status " << status;
    EXPECT_TRUE(SameModes(child.Modes(), child.Found)) << c.What;
    EXPECT_NE(child.Seen.find("\x1b[?25h", child.Seen.find("ready")), std::string::npos) << c.What;
  }
}

}  // namespace
