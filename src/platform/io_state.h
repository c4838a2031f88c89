// The one pending input/output error shared by the screen, the text files and the printer.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string_view>

class HostWaiter;

// The host calls that put bytes into a written file and close it; tests replace them to make a
// write or a close fail the way a full disk or a lost network share does.
struct HostFileCalls {
  std::function<ssize_t(int, const void*, std::size_t)> Write = ::write;
  std::function<int(int)> Close = ::close;
};

struct IoState {
  // Non-zero: every text write and line read does nothing until the program stops.
  int PendingIoError = 0;
  // Where bytes for standard output go when standard output is the screen; unset: file descriptor 1.
  std::function<void(std::string_view)> StandardOutputToScreen;
  // Where a host call that may block waits (the console); unset: a plain wait on the host.
  HostWaiter* Waiter = nullptr;
  HostFileCalls Host;
};

// Error numbers that are not the host's errno.
constexpr int ErrorWriteIncomplete = 101;
constexpr int ErrorFileNotOpen = 103;
constexpr int ErrorPrinterFault = 160;
constexpr int ErrorOutOfMemory = 203;
