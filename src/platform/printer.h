// The printer channel "LPT1": the host's default print destination, reached through the spooler.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/io_state.h"

class PrinterChannel {
 public:
  PrinterChannel();
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;
  ~PrinterChannel();

  // Opened at start-up on every run; nothing reaches the spooler until the first write.
  void Open(IoState& io, std::string_view deviceName);
  // One write statement, passed on at once; the first one starts the print job. A failure becomes
  // the pending I/O error and nothing more is sent.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text = {});  // text and CR LF, as one write
  // Finishes the document so that it prints; every end of the program calls it.
  void Finish();

 private:
  struct PrintJob;
  bool StartJob();
  void Fail();

  IoState* Io = nullptr;
  std::string Device;
  std::unique_ptr<PrintJob> Job;
  bool Broken = false;
};
