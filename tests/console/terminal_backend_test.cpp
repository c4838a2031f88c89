// The terminal backend on a pseudo-terminal of its own: a child process whose controlling terminal
// it is runs the backend, the test plays the person at the other end.
#include "console/terminal_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/program_exit.h"

namespace {
using Clock = std::chrono::steady_clock;

class PtyChild {
 public:
  // Runs `body` in a child on a new 80 x 25 terminal; its result is the child's exit code. The
  // child says "ready" on the terminal once the backend has started.
  explicit PtyChild(const std::function<int(TerminalBackend&)>& body) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    Pid = ::forkpty(&Master, nullptr, nullptr, &size);
    if (Pid == 0) {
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

  // The child's exit code; -1 when it did not end within the wait (it is then killed).
  int ExitCode() {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      int status = 0;
      if (::waitpid(Pid, &status, WNOHANG) == Pid) {
        Reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      if (Clock::now() > until) return -1;
      ReadSome(Clock::now() + std::chrono::milliseconds(10));  // keeps the child's writes flowing
    }
  }

  pid_t Pid = -1;
  int Master = -1;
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
}

TEST(TerminalBackendTest, ResizeRedrawsTheWholeGrid) {
  PtyChild child([](TerminalBackend& terminal) {
    terminal.WaitKey();  // the resize comes while the program waits
    return 0;
  });
  ASSERT_TRUE(child.WaitFor("ready"));
  winsize small{};
  small.ws_col = 60, small.ws_row = 20;
  ::ioctl(child.Master, TIOCSWINSZ, &small);
  EXPECT_TRUE(child.WaitFor("80 x 25 (now 60 x 20)"));
  child.Seen.clear();
  winsize large{};
  large.ws_col = 100, large.ws_row = 30;
  ::ioctl(child.Master, TIOCSWINSZ, &large);
  EXPECT_TRUE(child.WaitFor("ready"));
  EXPECT_NE(child.Seen.find("\x1b[2J"), std::string::npos);  // the rest of the larger window is cleared
  child.Type("x");
  EXPECT_EQ(child.ExitCode(), 0);
}

}  // namespace
