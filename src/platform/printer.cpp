// The printer channel. No spooler is connected yet: every write fails as a printer fault.
#include "platform/printer.h"

PrinterChannel::~PrinterChannel() { Finish(); }

void PrinterChannel::Open(IoState& io, std::string_view deviceName) {
  Io = &io;
  Device = deviceName;
}

void PrinterChannel::Write(std::string_view) {
  if (Io == nullptr || Io->PendingIoError != 0) return;
  Io->PendingIoError = ErrorPrinterFault;
}

void PrinterChannel::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void PrinterChannel::Finish() {}
