// The terminal backend's signal handling: the signals that end the program or change the window
// only leave notes for the backend; a stop hands the terminal back; a crash restores its modes
// and then dies of the same signal.
#pragma once

#include <termios.h>

// Takes the handlers' notes, clearing each.
bool TakeBreakSignal();
bool TakeResizeSignal();
// The ending signal (SIGTERM, SIGHUP, SIGQUIT) that came first, 0 when none did; it stays noted.
int PendingEndSignal();

// Installs every handler for this terminal, before it is put in raw mode: the crash path then
// restores `found` and the stop handler switches between `found` and `raw`. The wake pipe's
// write end gets a byte for every signal, so a poll that watches the read end returns.
// Returns 0, or the host's error number.
int InstallTerminalSignals(int tty, const termios& found, const termios& raw, int wakeWrite);
// Before the backend restores the modes itself: a stop no longer puts the terminal back in raw
// mode when the program continues.
void ReleaseRawMode();
// The handlers the program had before; the crash path no longer touches the terminal.
void UninstallTerminalSignals();

// After the terminal is restored: the signal's default action, so the parent sees how the
// program ended.
[[noreturn]] void ReraiseSignal(int signal);
