// The printer channel over the print spooler: one raw document on the default destination, each
// write sent on to the scheduler at once, the document finished at the end of the report. The
// spooler's library is called on a thread of its own, so that no wait in it can hold the program.
#include "platform/printer.h"

#include <atomic>
#include <chrono>

#include "platform/print_library.h"

namespace {
// The longest the program waits for one write or the finish before it is a printer fault.
constexpr std::chrono::seconds SpoolerTimeout{30};
constexpr int ConnectMilliseconds = 30000;
// The library's own limit on each wait, so that a call left behind ends too.
constexpr double LibraryTimeout = 30.0;
}  // namespace

// Used on the spooler's thread only, apart from what the program reads once a call returned.
struct PrinterChannel::PrintJob {
  explicit PrintJob(std::shared_ptr<PrintLibrary> cups) : Cups(std::move(cups)) {}
  ~PrintJob() {
    if (Connection != nullptr) Cups->Close(Connection);
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  bool Start() {
    // Our own connection, so that each write can be pushed out rather than held in its buffer.
    Connection = Cups->Connect(Cups->Server(), Cups->Port(), nullptr, AF_UNSPEC, Cups->Encryption(), 1,
                               ConnectMilliseconds, nullptr);
    if (Connection == nullptr || Left) return false;
    Cups->SetTimeout(Connection, LibraryTimeout, nullptr, nullptr);
    // PRINTER and LPDEST, then the user's and the scheduler's default.
    cups_dest_t* dest = Cups->GetNamedDest(Connection, nullptr, nullptr);
    if (dest == nullptr) return false;
    Destination = dest->name;
    Cups->FreeDests(1, dest);
    if (Left) return false;  // no job for a program that stopped waiting
    const int id = Cups->CreateJob(Connection, Destination.c_str(), "Kelvanor", 0, nullptr);
    return id != 0 && !Left &&
           Cups->StartDocument(Connection, Destination.c_str(), id, "SENDTIME", CUPS_FORMAT_RAW, 1) ==
               HTTP_STATUS_CONTINUE;
  }

  bool Send(std::string_view bytes) {
    return Cups->WriteRequestData(Connection, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE &&
           Cups->FlushWrite(Connection) >= 0;
  }

  // The library answers a lost connection with the last IPP status it had (a success): the HTTP
  // status of the document's request tells whether the scheduler took it.
  bool Finish() {
    return Cups->FinishDocument(Connection, Destination.c_str()) <= IPP_STATUS_OK_CONFLICTING &&
           Cups->GetStatus(Connection) == HTTP_STATUS_OK;
  }

  std::shared_ptr<PrintLibrary> Cups;
  http_t* Connection = nullptr;
  std::string Destination;
  bool Done = false;               // the last step's outcome, read once it has returned
  std::atomic<bool> Left = false;  // the program no longer waits for this job
};

PrinterChannel::PrinterChannel() = default;

PrinterChannel::~PrinterChannel() { Finish(); }

void PrinterChannel::Open(IoState& io, std::string_view deviceName) {
  Io = &io;
  Device = deviceName;
}

void PrinterChannel::Fail() {
  // Letting go of the job abandons the document: a report cut short is not printed.
  if (Job) Job->Left = true;
  Job.reset();
  if (Io != nullptr) Io->PendingIoError = ErrorPrinterFault;
}

// One step on the spooler's thread, waited for where the keys and signals still act (the
// notice the report drew is on the terminal meanwhile).
bool PrinterChannel::Spooler(bool stoppable, std::function<bool(PrintJob&)> step) {
  std::shared_ptr<PrintJob> job = Job;
  bool returned = false;
  try {
    returned = Calls.Run([job, step = std::move(step)] { job->Done = step(*job); }, Io->Waiter, SpoolerTimeout);
  } catch (...) {
    job->Left = true;
    Job.reset();
    if (stoppable) throw;
    return false;
  }
  if (!returned) job->Left = true;
  return returned && job->Done;
}

bool PrinterChannel::StartJob() {
  // Loaded here, not on the spooler's thread: what the library sets up as it loads is taken
  // down by this thread as the program ends.
  if (!Library) {
    auto library = std::make_shared<PrintLibrary>();
    if (!LoadPrintLibrary(*library)) return false;
    Library = std::move(library);
  }
  Job = std::make_shared<PrintJob>(Library);
  return Spooler(true, [](PrintJob& job) { return job.Start(); });
}

void PrinterChannel::Write(std::string_view bytes) {
  if (Io == nullptr || Io->PendingIoError != 0) return;
  if (!Job && !StartJob()) return Fail();
  if (!Spooler(true, [line = std::string(bytes)](PrintJob& job) { return job.Send(line); })) Fail();
}

void PrinterChannel::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void PrinterChannel::EndJob(bool stoppable) {
  if (!Job) return;
  const bool taken = Spooler(stoppable, [](PrintJob& job) {
    const bool finished = job.Finish();
    job.Cups->Close(job.Connection);  // here, where the library's calls are made
    job.Connection = nullptr;
    return finished;
  });
  Job.reset();
  if (!taken) Fail();
}

void PrinterChannel::FinishJob() { EndJob(true); }

void PrinterChannel::Finish() { EndJob(false); }
