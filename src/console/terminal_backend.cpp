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
#include <string>
#include <utility>

#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/terminal_signals.h"
#include "platform/host_handles.h"
#include "platform/program_exit.h"

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A Ctrl-C byte waiting in the input is looked for at most this often by TakeBreak, which runs at
// every text write.
constexpr milliseconds PeekInterval{10};
// How long a terminal that was asked to grow to 80 x 25 may take to do it.
constexpr milliseconds GrowWait{250};

int PollTimeout(Clock::duration left) {
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<milliseconds>(left).count());
}

// The wake pipe: both ends closed on exec, and neither may block.
bool MakeWakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  readEnd.Reset(ends[0]);
  writeEnd.Reset(ends[1]);
  for (const int fd : ends) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      return false;
    }
  }
  return true;
}

std::string Failure(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }
}  // namespace

struct TerminalBackend::State {
  UniqueFd Tty;
  UniqueFd WakeRead, WakeWrite;
  termios Saved{};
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
  bool AskedToGrow = false;
  // The request for a larger window stands in place of the grid; keys typed meanwhile are dropped.
  bool NoticeShown = false;
  bool HaveGrid = false;
  Grid Latest;
  int LatestColumn = 1, LatestRow = 1;

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty() && !Gone) {
      const ssize_t wrote = ::write(Tty.Get(), bytes.data(), bytes.size());
      if (wrote > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
      } else if (wrote < 0 && errno == EAGAIN) {
        pollfd out{Tty.Get(), POLLOUT, 0};
        (void)::poll(&out, 1, -1);
      } else if (wrote < 0 && errno != EINTR) {
        Gone = true;
      }
    }
  }

  TerminalSize QuerySize() const {
    winsize ws{};
    if (::ioctl(Tty.Get(), TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return TerminalSize{};
    return TerminalSize{ws.ws_col, ws.ws_row};
  }

  // Once, at the first draw, on a terminal that is too small: xterm-like terminals may grow when
  // asked. A window made small later is the user's choice. The ending signals cut the wait short;
  // they are acted on by the caller.
  void AskToGrow() {
    WriteAll("\x1b[8;25;80t");
    const Clock::time_point until = Clock::now() + GrowWait;
    while (!Size.FitsGrid() && PendingEndSignal() == 0) {
      const Clock::duration left = until - Clock::now();
      if (left <= Clock::duration::zero()) return;
      pollfd wake{WakeRead.Get(), POLLIN, 0};
      if (::poll(&wake, 1, PollTimeout(left)) > 0) DrainWake();
      if (TakeResizeSignal()) Size = QuerySize();
    }
  }

  void Draw() {
    if (!HaveGrid || Gone) return;
    if (!AskedToGrow) {
      AskedToGrow = true;
      if (!Size.FitsGrid()) AskToGrow();
    }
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
    if (const int end = PendingEndSignal(); end != 0 && !EndThrown) EndBy(end);
    if (TakeBreakSignal()) BreakFlag = true;
    if (TakeResizeSignal()) {
      // Terminals reflow or clear on a resize as they like: draw everything again.
      Size = QuerySize();
      Shown = ShownState{};
      NoticeShown = false;
      Draw();
    }
  }

  void DrainWake() {
    char sink[64];
    while (::read(WakeRead.Get(), sink, sizeof sink) > 0) {
    }
  }

  void Pump() {
    while (const std::optional<DecodedInput> in = Decoder.Take()) {
      if (in->Break) {
        BreakFlag = true;
      } else if (!NoticeShown) {
        Keys.push_back(in->K);
      }
    }
  }

  void ReadInput() {
    char buffer[256];
    const ssize_t got = ::read(Tty.Get(), buffer, sizeof buffer);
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
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!tty) {
    Error = std::string("no controlling terminal to draw on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  termios saved{};
  if (::tcgetattr(tty.Get(), &saved) != 0) {
    Error = Failure("/dev/tty is not a terminal");
    return false;
  }
  UniqueFd wakeRead, wakeWrite;
  if (!MakeWakePipe(wakeRead, wakeWrite)) {
    Error = Failure("cannot watch for signals");
    return false;
  }
  termios raw = saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The handlers come first, so that no signal or crash can find the terminal raw without them.
  if (const int failed = InstallTerminalSignals(tty.Get(), saved, raw, wakeWrite.Get()); failed != 0) {
    Error = std::string("cannot handle signals (") + std::strerror(failed) + ")";
    return false;
  }
  if (::tcsetattr(tty.Get(), TCSANOW, &raw) != 0) {
    Error = Failure("cannot set the terminal's modes");
    UninstallTerminalSignals();
    return false;
  }

  *S = State{};
  S->Tty = std::move(tty);
  S->Saved = saved;
  S->WakeRead = std::move(wakeRead);
  S->WakeWrite = std::move(wakeWrite);
  S->Started = true;
  S->Size = S->QuerySize();

  // fstat of /dev/tty names /dev/tty itself, not the terminal behind it; only the controlling
  // terminal has our session.
  S->StdoutIsScreen = ::isatty(STDOUT_FILENO) == 1 && ::tcgetsid(STDOUT_FILENO) == ::getsid(0);
#ifdef KDGKBTYPE
  char keyboardType = 0;
  S->VirtualConsole = ::ioctl(S->Tty.Get(), KDGKBTYPE, &keyboardType) == 0;
#endif
  return true;
}

void TerminalBackend::Stop() {
  if (!S || !S->Started) return;
  State& s = *S;
  if (s.ToneOn) TerminalBackend::StopTone();  // also from the destructor: no virtual call
  ReleaseRawMode();
  // A notice stands where the grid would: the shell starts below it.
  s.WriteAll(s.NoticeShown ? "\r\n\x1b[?25h" : "\x1b[?25h");
  (void)::tcsetattr(s.Tty.Get(), TCSANOW, &s.Saved);
  UninstallTerminalSignals();
  s.WakeRead.Reset();
  s.WakeWrite.Reset();
  s.Tty.Reset();
  s.Started = false;
}

void TerminalBackend::ReraiseSignal(int signal) { ::ReraiseSignal(signal); }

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
    pollfd fds[2] = {{s.Tty.Get(), POLLIN, 0}, {s.WakeRead.Get(), POLLIN, 0}};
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
      pollfd in{s.Tty.Get(), POLLIN, 0};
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
  if (S->Started) (void)::tcflush(S->Tty.Get(), TCIFLUSH);
}

void TerminalBackend::Beep() {
  if (S->Started) S->WriteAll("\a");
}

void TerminalBackend::StartTone(unsigned hertz) {
  if (!S->Started) return;
#ifdef KIOCSOUND
  // The Linux console's speaker; other terminals only ring their bell.
  if (S->VirtualConsole && hertz > 0 &&
      ::ioctl(S->Tty.Get(), KIOCSOUND, static_cast<unsigned long>(1193180 / hertz)) == 0) {
    S->ToneOn = true;
    return;
  }
#endif
  S->WriteAll("\a");
}

void TerminalBackend::StopTone() {
  if (!S->Started || !S->ToneOn) return;
#ifdef KIOCSOUND
  (void)::ioctl(S->Tty.Get(), KIOCSOUND, 0UL);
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
    pollfd wake{s.WakeRead.Get(), POLLIN, 0};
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
    pollfd fds[3] = {
        {fd, events, 0}, {s.Started ? s.Tty.Get() : -1, POLLIN, 0}, {s.Started ? s.WakeRead.Get() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 3, wait);
    if (ready < 0 && errno != EINTR) return 0;
    if (fds[2].revents != 0) s.DrainWake();
    if (fds[1].revents != 0) s.ReadInput();
    if (fds[0].revents != 0) return fds[0].revents;
    if (ready == 0 && !forever) return 0;
  }
}
