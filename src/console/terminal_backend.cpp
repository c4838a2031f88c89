// The controlling terminal: raw mode, one write per update, keys through the decoder, and the
// signals that end the program or change the window. The only code that touches termios.
#include "console/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

#include "console/key_decoder.h"
#include "console/renderer.h"
#include "platform/program_exit.h"

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the signal handlers touch: flags, and the write end of the pipe that wakes poll.
volatile std::sig_atomic_t BreakSignal = 0;
volatile std::sig_atomic_t ResizeSignal = 0;
volatile std::sig_atomic_t EndSignal = 0;
volatile std::sig_atomic_t WakeDescriptor = -1;

// Stopping (SIGTSTP from another process: Ctrl-Z is a plain key in raw mode) hands the terminal
// back in its own modes and takes it again on continuing; the handler may only use calls that are
// safe there, which tcsetattr, write, sigprocmask and raise are.
int SuspendTty = -1;
termios SuspendSaved{}, SuspendRaw{};

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};
constexpr int HandledCount = sizeof HandledSignals / sizeof HandledSignals[0];

// A Ctrl-C byte waiting in the input is looked for at most this often by TakeBreak, which runs at
// every text write.
constexpr milliseconds PeekInterval{10};

void Suspend() {
  ::tcsetattr(SuspendTty, TCSADRAIN, &SuspendSaved);
  [[maybe_unused]] ssize_t ignored = ::write(SuspendTty, "\x1b[?25h", 6);
  struct sigaction stop = {}, ours = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  ::tcsetattr(SuspendTty, TCSADRAIN, &SuspendRaw);
}

void OnSignal(int signal) {
  const int saved = errno;
  if (signal == SIGTSTP) {
    if (SuspendTty >= 0) Suspend();
    ResizeSignal = 1;  // the screen may have been drawn over meanwhile: draw it all again
  } else if (signal == SIGINT) {
    BreakSignal = 1;
  } else if (signal == SIGWINCH) {
    ResizeSignal = 1;
  } else if (EndSignal == 0) {
    EndSignal = signal;
  }
  if (WakeDescriptor >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(WakeDescriptor, &byte, 1);
  }
  errno = saved;
}

int PollTimeout(Clock::duration left) {
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}
}  // namespace

struct TerminalBackend::State {
  int Tty = -1;
  int WakeRead = -1, WakeWrite = -1;
  termios Saved{};
  struct sigaction OldActions[HandledCount] = {};
  struct sigaction OldPipeAction = {};
  bool Started = false;
  bool StdoutIsScreen = false;
  bool VirtualConsole = false;
  bool ToneOn = false;
  bool Gone = false;       // the terminal hung up: nothing more is written
  bool EndThrown = false;  // the end by signal has been delivered
  bool BreakFlag = false;

  KeyDecoder Decoder;
  std::deque<Key> Keys;
  Clock::time_point LastByte{};
  Clock::time_point LastPeek{};

  TerminalSize Size;
  ShownState Shown;
  bool NoticeShown = false;
  bool HaveGrid = false;
  Grid Latest;
  int LatestColumn = 1, LatestRow = 1;

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty() && !Gone) {
      const ssize_t wrote = ::write(Tty, bytes.data(), bytes.size());
      if (wrote > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
      } else if (wrote < 0 && errno == EAGAIN) {
        pollfd out{Tty, POLLOUT, 0};
        ::poll(&out, 1, -1);
      } else if (wrote < 0 && errno != EINTR) {
        Gone = true;
      }
    }
  }

  TerminalSize QuerySize() const {
    winsize ws{};
    if (::ioctl(Tty, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return TerminalSize{};
    return TerminalSize{ws.ws_col, ws.ws_row};
  }

  void Draw() {
    if (!HaveGrid || Gone) return;
    if (!Size.FitsGrid()) {
      if (!NoticeShown) WriteAll(RenderSizeNotice(Shown, Size));
      NoticeShown = true;
      return;
    }
    NoticeShown = false;
    WriteAll(RenderUpdate(Shown, Latest, LatestColumn, LatestRow, Size));
  }

  [[noreturn]] void EndBy(int signal) {
    EndThrown = true;
    throw ProgramExit{128 + signal, signal};
  }

  // Acts on what the signal handlers noted. Throws for the end signals.
  void CheckSignals() {
    if (EndSignal != 0 && !EndThrown) EndBy(EndSignal);
    if (BreakSignal != 0) {
      BreakSignal = 0;
      BreakFlag = true;
    }
    if (ResizeSignal != 0) {
      ResizeSignal = 0;
      // Terminals reflow or clear on a resize as they like: draw everything again.
      Size = QuerySize();
      Shown = ShownState{};
      NoticeShown = false;
      Draw();
    }
  }

  void DrainWake() {
    char sink[64];
    while (::read(WakeRead, sink, sizeof sink) > 0) {
    }
  }

  void Pump() {
    while (const std::optional<DecodedInput> in = Decoder.Take()) {
      if (in->Break) {
        BreakFlag = true;
      } else {
        Keys.push_back(in->K);
      }
    }
  }

  void ReadInput() {
    char buffer[256];
    const ssize_t got = ::read(Tty, buffer, sizeof buffer);
    if (got > 0) {
      Decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      LastByte = Clock::now();
      Pump();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // End of input on a terminal: it hung up, whether or not SIGHUP reaches us.
      Gone = true;
      if (!EndThrown) EndBy(SIGHUP);
    }
  }
};

TerminalBackend::TerminalBackend() : S(std::make_unique<State>()) {}

TerminalBackend::~TerminalBackend() { Stop(); }

bool TerminalBackend::Start() {
  if (S->Started) return true;
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) {
    Error = std::string("no controlling terminal to draw on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  termios saved{};
  if (::tcgetattr(tty, &saved) != 0) {
    Error = std::string("/dev/tty is not a terminal (") + std::strerror(errno) + ")";
    ::close(tty);
    return false;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    Error = std::string("cannot watch for signals (") + std::strerror(errno) + ")";
    ::close(tty);
    return false;
  }
  termios raw = saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(tty, TCSANOW, &raw) != 0) {
    Error = std::string("cannot set the terminal's modes (") + std::strerror(errno) + ")";
    ::close(wake[0]);
    ::close(wake[1]);
    ::close(tty);
    return false;
  }

  *S = State{};
  S->Tty = tty;
  S->Saved = saved;
  S->WakeRead = wake[0];
  S->WakeWrite = wake[1];
  S->Started = true;
  S->Size = S->QuerySize();

  BreakSignal = 0;
  ResizeSignal = 0;
  EndSignal = 0;
  WakeDescriptor = wake[1];
  SuspendSaved = saved;
  SuspendRaw = raw;
  SuspendTty = tty;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : HandledSignals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = 0;  // no restart: a wait returns and looks at the flags
  for (int i = 0; i < HandledCount; ++i) ::sigaction(HandledSignals[i], &action, &S->OldActions[i]);
  // A send list piped to a reader that has gone is a failed write (101), not a killed program
  // that leaves the terminal raw.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &S->OldPipeAction);

  // fstat of /dev/tty names /dev/tty itself, not the terminal behind it; only the controlling
  // terminal has our session.
  S->StdoutIsScreen = ::isatty(STDOUT_FILENO) == 1 && ::tcgetsid(STDOUT_FILENO) == ::getsid(0);
#ifdef KDGKBTYPE
  char keyboardType = 0;
  S->VirtualConsole = ::ioctl(tty, KDGKBTYPE, &keyboardType) == 0;
#endif
  return true;
}

void TerminalBackend::Stop() {
  if (!S || !S->Started) return;
  State& s = *S;
  if (s.ToneOn) StopTone();
  // A notice stands where the grid would: the shell starts below it.
  s.WriteAll(s.NoticeShown ? "\r\n\x1b[?25h" : "\x1b[?25h");
  ::tcsetattr(s.Tty, TCSANOW, &s.Saved);
  WakeDescriptor = -1;
  for (int i = 0; i < HandledCount; ++i) ::sigaction(HandledSignals[i], &s.OldActions[i], nullptr);
  ::sigaction(SIGPIPE, &s.OldPipeAction, nullptr);
  SuspendTty = -1;
  ::close(s.WakeRead);
  ::close(s.WakeWrite);
  ::close(s.Tty);
  s.Started = false;
}

void TerminalBackend::ReraiseSignal(int signal) {
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signal, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void TerminalBackend::Present(const Grid& grid, int cursorColumn, int cursorRow) {
  if (!S->Started) return;
  S->Latest = grid;
  S->LatestColumn = cursorColumn, S->LatestRow = cursorRow;
  S->HaveGrid = true;
  S->CheckSignals();
  S->Draw();
}

std::optional<Key> TerminalBackend::WaitKey() {
  State& s = *S;
  for (;;) {
    s.CheckSignals();
    if (s.BreakFlag) return std::nullopt;
    if (!s.Keys.empty()) {
      const Key key = s.Keys.front();
      s.Keys.pop_front();
      return key;
    }
    int timeout = -1;
    if (s.Decoder.Undecided()) {
      const Clock::duration quiet = Clock::now() - s.LastByte;
      if (quiet >= KeyDecoder::EscWait) {
        s.Decoder.Idle(std::chrono::duration_cast<milliseconds>(quiet));
        s.Pump();
        continue;
      }
      timeout = PollTimeout(KeyDecoder::EscWait - quiet);
    }
    pollfd fds[2] = {{s.Tty, POLLIN, 0}, {s.WakeRead, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0) continue;  // a signal: the flags are looked at above
    if (fds[1].revents != 0) s.DrainWake();
    if (fds[0].revents != 0) s.ReadInput();
  }
}

bool TerminalBackend::TakeBreak() {
  State& s = *S;
  if (!s.Started) return false;
  s.CheckSignals();
  if (!s.BreakFlag) {
    const Clock::time_point now = Clock::now();
    if (now - s.LastPeek >= PeekInterval) {
      s.LastPeek = now;
      pollfd in{s.Tty, POLLIN, 0};
      if (::poll(&in, 1, 0) > 0) s.ReadInput();
    }
  }
  const bool was = s.BreakFlag;
  s.BreakFlag = false;
  return was;
}

void TerminalBackend::DiscardKeys() {
  S->Keys.clear();
  S->Decoder.Clear();
  if (S->Started) ::tcflush(S->Tty, TCIFLUSH);
}

void TerminalBackend::Beep() {
  if (S->Started) S->WriteAll("\a");
}

void TerminalBackend::StartTone(unsigned hertz) {
  if (!S->Started) return;
#ifdef KIOCSOUND
  if (S->VirtualConsole && hertz > 0) {
    ::ioctl(S->Tty, KIOCSOUND, static_cast<unsigned long>(1193180 / hertz));
    S->ToneOn = true;
    return;
  }
#endif
  S->WriteAll("\a");
}

void TerminalBackend::StopTone() {
  if (!S->Started || !S->ToneOn) return;
#ifdef KIOCSOUND
  ::ioctl(S->Tty, KIOCSOUND, 0UL);
#endif
  S->ToneOn = false;
}

void TerminalBackend::Sleep(std::chrono::milliseconds duration) {
  State& s = *S;
  if (!s.Started) return;
  const Clock::time_point until = Clock::now() + duration;
  for (;;) {
    s.CheckSignals();
    const Clock::duration left = until - Clock::now();
    if (left <= Clock::duration::zero()) return;
    pollfd wake{s.WakeRead, POLLIN, 0};
    if (::poll(&wake, 1, PollTimeout(left)) > 0) s.DrainWake();
  }
}

bool TerminalBackend::StandardOutputIsScreen() const { return S->Started && S->StdoutIsScreen; }

void TerminalBackend::WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    } else if (wrote < 0 && errno != EINTR) {
      return;
    }
  }
}

short TerminalBackend::WaitReady(int fd, short events, std::chrono::milliseconds timeout) {
  State& s = *S;
  const bool forever = timeout < milliseconds::zero();
  const Clock::time_point until = Clock::now() + (forever ? milliseconds::zero() : timeout);
  for (;;) {
    if (s.Started) {
      s.CheckSignals();
      if (s.BreakFlag) return 0;
    }
    const int wait = forever ? -1 : PollTimeout(until - Clock::now());
    // Keys typed meanwhile are decoded and kept; only Ctrl-C acts now.
    pollfd fds[3] = {{fd, events, 0}, {s.Started ? s.Tty : -1, POLLIN, 0}, {s.Started ? s.WakeRead : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 3, wait);
    if (ready < 0 && errno != EINTR) return 0;
    if (fds[2].revents != 0) s.DrainWake();
    if (fds[1].revents != 0) s.ReadInput();
    if (fds[0].revents != 0) return fds[0].revents;
    if (ready == 0 && !forever) return 0;
  }
}
