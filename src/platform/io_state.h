// The one pending input/output error shared by the screen, the text files and the printer.
#pragma once

#include <functional>
#include <string_view>

class HostWaiter;

struct IoState {
  // Non-zero: every text write and line read does nothing until the program stops.
  int PendingIoError = 0;
  // Where bytes for standard output go when standard output is the screen; unset: file descriptor 1.
  std::function<void(std::string_view)> StandardOutputToScreen;
  // Where a host call that may block waits (the console); unset: it blocks in the host.
  HostWaiter* Waiter = nullptr;
};

// Error numbers that are not the host's errno.
constexpr int ErrorWriteIncomplete = 101;
constexpr int ErrorFileNotOpen = 103;
constexpr int ErrorPrinterFault = 160;
constexpr int ErrorOutOfMemory = 203;
