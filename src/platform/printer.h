// The printer channel "LPT1": the host's default print destination.
#pragma once

#include <string>
#include <string_view>

#include "platform/io_state.h"

class PrinterChannel {
 public:
  PrinterChannel() = default;
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;
  ~PrinterChannel();

  // Opened at start-up on every run; nothing reaches the spooler until the first write.
  void Open(IoState& io, std::string_view deviceName);
  // One write statement, passed on at once; a failure becomes the pending I/O error.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text = {});  // text, then CR LF
  // Finishes the document so that it prints; every end of the program calls it.
  void Finish();

 private:
  IoState* Io = nullptr;
  std::string Device;
};
