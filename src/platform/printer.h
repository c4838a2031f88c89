// The printer channel "LPT1": the host's default print destination, reached through the spooler.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
  // the pending I/O error and nothing more is sent. Every wait on the spooler gives up after 30 s
  // (a printer fault) and ends at once on Ctrl-C or an ending signal (ProgramExit).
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
  bool Connect();
  void EndJob(bool stoppable);
  template <typename Call>
  bool Spooler(bool stoppable, Call&& call);
  void ShowScreen();
  void Fail();

  IoState* Io = nullptr;
  std::string Device;
  std::unique_ptr<PrintLibrary> Library;
  std::unique_ptr<PrintJob> Job;
  bool Broken = false;
};
