// The printer channel "LPT1": the host's default print destination, reached through the spooler.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host_call_thread.h"
#include "platform/io_state.h"

struct PrintLibrary;

class PrinterChannel {
 public:
  PrinterChannel();
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;
  ~PrinterChannel();

  // Opened at start-up on every run; nothing reaches the spooler (nor is its library loaded)
  // until the first write.
  void Open(IoState& io, std::string_view deviceName);
  // One write statement, passed on at once; the first one starts the print job. A failure becomes
  // the pending I/O error and nothing more is sent. A spooler that has not answered within 30 s
  // is a printer fault; Ctrl-C or an ending signal meanwhile ends the program (ProgramExit).
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text = {});  // text and CR LF, as one write
  // Finishes the document so that it prints: at the end of the printer report, where a spooler
  // that does not take it is a printer fault. Waits as Write does.
  void FinishJob();
  // The same at the end of the program, when the report was cut short: never throws.
  void Finish();

 private:
  struct PrintJob;
  bool StartJob();
  bool Spooler(bool stoppable, std::function<bool(PrintJob&)> step);
  void EndJob(bool stoppable);
  void Fail();

  IoState* Io = nullptr;
  std::string Device;
  std::shared_ptr<PrintLibrary> Library;
  std::shared_ptr<PrintJob> Job;
  HostCallThread Calls;  // last: a call left running still holds what it uses
};
