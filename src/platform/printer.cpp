// The printer channel over the print spooler: one raw document on the default destination, each
// write sent on to the scheduler at once, the document finished at the end of the report.
#include "platform/printer.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/host_wait.h"
#include "platform/print_library.h"

namespace {
using Clock = std::chrono::steady_clock;
// The longest one write or the finish waits for the spooler before it is a printer fault.
constexpr std::chrono::seconds SpoolerTimeout{30};
// How often a wait on the spooler looks at the keys and the signals, in the library's seconds.
constexpr double WaitSlice = 0.25;
// One try to reach the scheduler; a try that ran out of time is made again, a refusal is final.
constexpr std::chrono::milliseconds ConnectSlice{1000};
}  // namespace

struct PrinterChannel::PrintJob {
  PrintJob(const PrintLibrary& cups, IoState& io) : Cups(cups), Io(io) {}
  ~PrintJob() {
    if (Connection != nullptr) Cups.Close(Connection);
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Called by the library each time a wait has used up its slice: 1 waits on, 0 gives up.
  static int KeepWaiting(http_t*, void* job) { return static_cast<PrintJob*>(job)->StillWaiting() ? 1 : 0; }

  // An end of the program (ProgramExit) cannot pass through the library: it is kept in Stop and
  // thrown once the library has returned.
  bool StillWaiting() noexcept {
    if (Stop || Clock::now() >= Deadline) return false;
    if (Io.Waiter == nullptr) return true;
    try {
      Io.Waiter->CheckStop();
    } catch (...) {
      Stop = std::current_exception();
      return false;
    }
    return true;
  }

  bool Connect() {
    for (;;) {
      const Clock::time_point tried = Clock::now();
      const Clock::duration slice = std::min<Clock::duration>(ConnectSlice, Deadline - tried);
      if (slice <= Clock::duration::zero()) return false;
      const auto msec = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
      if (Cups.Reconnect(Connection, static_cast<int>(msec), nullptr) == 0) return true;
      if (Clock::now() - tried < slice / 2 || !StillWaiting()) return false;
    }
  }

  bool Start() {
    if (!Connect()) return false;
    // PRINTER and LPDEST, then the user's and the scheduler's default.
    cups_dest_t* dest = Cups.GetNamedDest(Connection, nullptr, nullptr);
    if (dest == nullptr) return false;
    Destination = dest->name;
    Cups.FreeDests(1, dest);
    Id = Cups.CreateJob(Connection, Destination.c_str(), "Kelvanor", 0, nullptr);
    return Id != 0 && Cups.StartDocument(Connection, Destination.c_str(), Id, "SENDTIME", CUPS_FORMAT_RAW, 1) ==
                          HTTP_STATUS_CONTINUE;
  }

  const PrintLibrary& Cups;
  IoState& Io;
  http_t* Connection = nullptr;
  std::string Destination;
  int Id = 0;
  Clock::time_point Deadline{};
  std::exception_ptr Stop;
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

// What the report drew (its notice) is on the terminal while the spooler is waited for.
void PrinterChannel::ShowScreen() {
  if (Io->Waiter != nullptr) (void)Io->Waiter->WaitReady(-1, 0, std::chrono::milliseconds(0));
}

template <typename Call>
bool PrinterChannel::Spooler(bool stoppable, Call&& call) {
  const bool done = call(*Job);
  if (!Job->Stop) return done;
  const std::exception_ptr stop = Job->Stop;
  Job.reset();  // the scheduler drops a document that never came whole
  Broken = true;
  if (stoppable) std::rethrow_exception(stop);
  return false;
}

bool PrinterChannel::StartJob() {
  if (!Library) {
    auto library = std::make_unique<PrintLibrary>();
    if (!LoadPrintLibrary(*library)) return false;
    Library = std::move(library);
  }
  const PrintLibrary& cups = *Library;
  Job = std::make_unique<PrintJob>(cups, *Io);
  // Our own connection, so that each write can be pushed out rather than held in its buffer. It
  // is made unconnected (no time to connect) and connected in Start, where the wait stays stoppable.
  Job->Connection = cups.Connect(cups.Server(), cups.Port(), nullptr, AF_UNSPEC, cups.Encryption(), 1, 0, nullptr);
  if (Job->Connection == nullptr) return false;
  cups.SetTimeout(Job->Connection, WaitSlice, &PrintJob::KeepWaiting, Job.get());
  Job->Deadline = Clock::now() + SpoolerTimeout;
  return Spooler(true, [](PrintJob& job) { return job.Start(); });
}

void PrinterChannel::Write(std::string_view bytes) {
  if (Io == nullptr || Io->PendingIoError != 0) return;
  if (Broken) return Fail();
  ShowScreen();
  if (!Job && !StartJob()) return Fail();
  Job->Deadline = Clock::now() + SpoolerTimeout;
  const bool sent = Spooler(true, [&](PrintJob& job) {
    return job.Cups.WriteRequestData(job.Connection, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE &&
           job.Cups.FlushWrite(job.Connection) >= 0;
  });
  if (!sent) Fail();
}

void PrinterChannel::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void PrinterChannel::EndJob(bool stoppable) {
  if (!Job) return;
  if (stoppable) ShowScreen();
  Job->Deadline = Clock::now() + SpoolerTimeout;
  // The library answers a lost connection with the last IPP status it had (success): the HTTP
  // status of the document's request tells whether the scheduler took it.
  const bool taken = Spooler(stoppable, [](PrintJob& job) {
    return job.Cups.FinishDocument(job.Connection, job.Destination.c_str()) <= IPP_STATUS_OK_CONFLICTING &&
           job.Cups.GetStatus(job.Connection) == HTTP_STATUS_OK;
  });
  Job.reset();
  if (!taken) Fail();
}

void PrinterChannel::FinishJob() { EndJob(true); }

void PrinterChannel::Finish() { EndJob(false); }
