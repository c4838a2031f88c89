// The backend for a real terminal: the controlling terminal in raw mode on the primary screen.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

// Exit code when there is no controlling terminal to draw on.
constexpr int NoTerminalExitCode = 254;

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Opens /dev/tty, saves its modes, enters raw mode and installs the signal handlers.
  bool Start();
  const std::string& StartError() const { return Error; }
  // Restores the terminal's modes exactly as found; safe to call more than once.
  void Stop();
  // After Stop: the signal's default action, so the parent sees how the program ended.
  [[noreturn]] static void ReraiseSignal(int signal);

  // SIGTERM and SIGHUP (or the terminal going away) make the next of these calls throw
  // ProgramExit{128 + signal, signal}, once.
  void Present(const Grid& grid, int cursorColumn, int cursorRow) override;
  std::optional<Key> WaitKey() override;
  bool TakeBreak() override;
  void DiscardKeys() override;
  void Beep() override;
  void StartTone(unsigned hertz) override;
  void StopTone() override;
  void Sleep(std::chrono::milliseconds duration) override;
  bool StandardOutputIsScreen() const override;
  void WriteStandardOutput(std::string_view bytes) override;
  short WaitReady(int fd, short events, std::chrono::milliseconds timeout) override;

 private:
  struct State;
  std::unique_ptr<State> S;
  std::string Error;
};
