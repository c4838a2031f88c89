// The printer channel over CUPS: one raw document on the default destination, each write sent on
// to the scheduler at once, the document finished when the program ends.
#include "platform/printer.h"

#include <cups/cups.h>

struct PrinterChannel::PrintJob {
  http_t* Connection = nullptr;
  std::string Destination;
  ~PrintJob() {
    if (Connection != nullptr) httpClose(Connection);
  }
};

PrinterChannel::PrinterChannel() = default;

PrinterChannel::~PrinterChannel() { Finish(); }

void PrinterChannel::Open(IoState& io, std::string_view deviceName) {
  Io = &io;
  Device = deviceName;
}

void PrinterChannel::Fail() {
  // Dropping the connection abandons the document: a report cut short is not printed.
  Job.reset();
  Broken = true;
  if (Io != nullptr) Io->PendingIoError = ErrorPrinterFault;
}

bool PrinterChannel::StartJob() {
  auto job = std::make_unique<PrintJob>();
  // Our own connection, so that each write can be pushed out rather than held in its buffer.
  job->Connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  if (job->Connection == nullptr) return false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(job->Connection, &dests);
  // PRINTER and LPDEST, then the user's and the scheduler's default.
  if (const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests)) job->Destination = dest->name;
  cupsFreeDests(count, dests);
  if (job->Destination.empty()) return false;
  const int id = cupsCreateJob(job->Connection, job->Destination.c_str(), "Kelvanor", 0, nullptr);
  if (id == 0) return false;
  if (cupsStartDocument(job->Connection, job->Destination.c_str(), id, "SENDTIME", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    return false;
  }
  Job = std::move(job);
  return true;
}

void PrinterChannel::Write(std::string_view bytes) {
  if (Io == nullptr || Io->PendingIoError != 0) return;
  if (Broken) return Fail();
  if (!Job && !StartJob()) return Fail();
  if (cupsWriteRequestData(Job->Connection, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE ||
      httpFlushWrite(Job->Connection) < 0) {
    return Fail();
  }
}

void PrinterChannel::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void PrinterChannel::Finish() {
  if (!Job) return;
  cupsFinishDocument(Job->Connection, Job->Destination.c_str());
  Job.reset();
}
