// Signal handlers of the terminal backend. They only set flags, write to the wake pipe, and on a
// stop or a crash make the few calls that are safe in a handler (tcsetattr, write, sigaction,
// sigprocmask, raise).
#include "console/terminal_signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
volatile std::sig_atomic_t BreakSignal = 0;
volatile std::sig_atomic_t ResizeSignal = 0;
volatile std::sig_atomic_t EndSignal = 0;
volatile std::sig_atomic_t WakeDescriptor = -1;
// The terminal the stop and crash handlers restore (-1: none), its modes as found and in raw mode.
volatile std::sig_atomic_t HandlerTty = -1;
volatile std::sig_atomic_t RawWanted = 0;
termios FoundModes{}, RawModes{};

// Cursor visible, and autowrap on in case an update was cut short while it was off.
constexpr char EmergencyReset[] = "\x1b[?7h\x1b[?25h";

constexpr int NotedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};
constexpr int CrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int NotedCount = sizeof NotedSignals / sizeof NotedSignals[0];
constexpr int CrashCount = sizeof CrashSignals / sizeof CrashSignals[0];

struct sigaction OldNoted[NotedCount] = {}, OldCrash[CrashCount] = {}, OldPipe = {};

// A stack of its own for the crash handler, so that a stack overflow still reaches it.
alignas(16) char CrashStack[64 * 1024];

void WakeUp() {
  if (WakeDescriptor >= 0) {
    const char byte = 0;
    (void)::write(WakeDescriptor, &byte, 1);
  }
}

void RestoreInEmergency() {
  const int tty = HandlerTty;
  if (tty < 0) return;
  HandlerTty = -1;
  (void)::tcsetattr(tty, TCSANOW, &FoundModes);
  (void)::write(tty, EmergencyReset, sizeof EmergencyReset - 1);
}

// std::terminate and an exception that nobody catches end in abort(), and so come here too.
void OnCrash(int signal) {
  RestoreInEmergency();
  // The default action again (SA_RESETHAND did so already where the system honours it for every
  // signal), and with SA_NODEFER this raise takes it at once.
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  (void)::sigaction(signal, &defaultAction, nullptr);
  (void)::raise(signal);
}

// Stopping (SIGTSTP from another process: Ctrl-Z is a plain key in raw mode) hands the terminal
// back in its own modes and takes it again on continuing.
void Suspend() {
  const int tty = HandlerTty;
  (void)::tcsetattr(tty, TCSADRAIN, &FoundModes);
  (void)::write(tty, "\x1b[?25h", 6);
  struct sigaction stop = {}, ours = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  (void)::sigaction(SIGTSTP, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(SIGTSTP);  // stops here until continued
  (void)::sigprocmask(SIG_BLOCK, &only, nullptr);
  (void)::sigaction(SIGTSTP, &ours, nullptr);
  if (RawWanted != 0) (void)::tcsetattr(tty, TCSADRAIN, &RawModes);
}

void OnSignal(int signal) {
  const int saved = errno;
  if (signal == SIGTSTP) {
    if (HandlerTty >= 0) Suspend();
    ResizeSignal = 1;  // the screen may have been drawn over meanwhile: draw it all again
  } else if (signal == SIGINT) {
    BreakSignal = 1;
  } else if (signal == SIGWINCH) {
    ResizeSignal = 1;
  } else if (EndSignal == 0) {
    EndSignal = signal;
  }
  WakeUp();
  errno = saved;
}

bool TakeFlag(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}
}  // namespace

bool TakeBreakSignal() { return TakeFlag(BreakSignal); }
bool TakeResizeSignal() { return TakeFlag(ResizeSignal); }
int PendingEndSignal() { return EndSignal; }

int InstallTerminalSignals(int tty, const termios& found, const termios& raw, int wakeWrite) {
  BreakSignal = 0;
  ResizeSignal = 0;
  EndSignal = 0;
  FoundModes = found;
  RawModes = raw;
  WakeDescriptor = wakeWrite;
  HandlerTty = tty;
  RawWanted = 1;

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t crash{};
    crash.ss_sp = CrashStack;
    crash.ss_size = sizeof CrashStack;
    (void)::sigaltstack(&crash, nullptr);  // without it, only a stack overflow goes unrestored
  }

  int failed = 0;
  struct sigaction crash = {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (int i = 0; i < CrashCount; ++i) {
    if (::sigaction(CrashSignals[i], &crash, &OldCrash[i]) != 0) failed = errno;
  }

  struct sigaction noted = {};
  noted.sa_handler = OnSignal;
  sigemptyset(&noted.sa_mask);
  for (int sig : NotedSignals) sigaddset(&noted.sa_mask, sig);
  noted.sa_flags = 0;  // no restart: a wait returns and looks at the flags
  for (int i = 0; i < NotedCount; ++i) {
    if (::sigaction(NotedSignals[i], &noted, &OldNoted[i]) != 0) failed = errno;
  }
  // A send list piped to a reader that has gone is a failed write (101), not a killed program
  // that leaves the terminal raw.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGPIPE, &ignore, &OldPipe) != 0) failed = errno;
  if (failed != 0) UninstallTerminalSignals();
  return failed;
}

void ReleaseRawMode() { RawWanted = 0; }

void UninstallTerminalSignals() {
  RawWanted = 0;
  WakeDescriptor = -1;
  for (int i = 0; i < NotedCount; ++i) (void)::sigaction(NotedSignals[i], &OldNoted[i], nullptr);
  (void)::sigaction(SIGPIPE, &OldPipe, nullptr);
  HandlerTty = -1;
  for (int i = 0; i < CrashCount; ++i) (void)::sigaction(CrashSignals[i], &OldCrash[i], nullptr);
}

void ReraiseSignal(int signal) {
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  (void)::sigaction(signal, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(signal);
  ::_exit(128 + signal);
}
