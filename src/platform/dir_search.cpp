// The directory search on a POSIX host: one readdir pass in directory order, names matched by
// their code page 437 form, sizes looked up a few batches ahead of the caller.
#include "platform/dir_search.h"

#include <dirent.h>

#include <array>
#include <cerrno>
#include <optional>

#include "codepage/cp437.h"
#include "platform/host_handles.h"
#include "platform/host_paths.h"
#include "platform/host_wait.h"
#include "platform/name_pattern.h"
#include "platform/size_lookups.h"

namespace {
constexpr std::size_t BatchNames = 256;
constexpr std::size_t BatchesAhead = 8;
// Entries read between two looks for the break key and the ending signals.
constexpr unsigned long StopCheckEvery = 64;

// What may be a regular file: the type the directory gives, or none where the file system gives
// none; links are followed by the size look-up.
bool MayBeFile(const dirent& entry) {
  return entry.d_type == DT_REG || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}
}  // namespace

class SearchState {
 public:
  SearchState(UniqueDir directory, std::string_view pattern, HostWaiter* waiter)
      : Directory(std::move(directory)), Pattern(pattern), Waiter(waiter), Lookups(::dirfd(Directory.get())) {}

  // The next match in directory order into match; false at the end, with error 0 or the host's.
  bool Next(MatchRecord& match, int& error) {
    for (;;) {
      if (InFlight == 0) {
        if (!Ended) Prime();
        if (InFlight == 0) {
          error = ReadError;
          return false;
        }
      }
      LookupBatch& batch = Ring[Head];
      if (Delivered == 0) Lookups.Wait(batch);
      while (Delivered < batch.Count()) {
        const std::size_t i = Delivered++;
        if (batch.Size(i) < 0) continue;
        match.Name.assign(batch.Name(i));
        match.Size = batch.Size(i);
        match.Time = batch.Time(i);
        match.Attribute = 0;
        match.Status = 0;
        return true;
      }
      // Every batch but this one is in flight, so refilled it is the last in directory order.
      --InFlight;
      Delivered = 0;
      if (!Ended) Refill(batch);
      Head = (Head + 1) % BatchesAhead;
    }
  }

 private:
  void Prime() {
    for (std::size_t i = 0; i < BatchesAhead && !Ended; ++i) Refill(Ring[(Head + i) % BatchesAhead]);
  }

  void Refill(LookupBatch& batch) {
    batch.Clear();
    while (batch.Count() < BatchNames) {
      if (Waiter != nullptr && EntriesRead % StopCheckEvery == 0) Waiter->CheckStop();
      ++EntriesRead;
      errno = 0;
      const dirent* entry = ::readdir(Directory.get());
      if (entry == nullptr) {
        Ended = true;
        ReadError = errno;
        break;
      }
      // Names with a control character are never matches: no screen, report or list line may
      // carry one.
      if (MayBeFile(*entry) && Pattern.Matches(entry->d_name) && !HasControlCharacter(entry->d_name)) {
        batch.Add(entry->d_name);
      }
    }
    if (batch.Count() == 0) return;
    Lookups.Submit(batch);
    ++InFlight;
  }

  UniqueDir Directory;
  NamePattern Pattern;
  HostWaiter* Waiter;
  std::array<LookupBatch, BatchesAhead> Ring;
  std::size_t Head = 0, InFlight = 0, Delivered = 0;
  unsigned long EntriesRead = 0;
  bool Ended = false;
  int ReadError = 0;
  // Last, so its threads have stopped before the batches and the directory go.
  SizeLookups Lookups;
};

MatchRecord::MatchRecord() = default;
MatchRecord::MatchRecord(MatchRecord&&) noexcept = default;
MatchRecord& MatchRecord::operator=(MatchRecord&&) noexcept = default;
MatchRecord::~MatchRecord() = default;

void FindFirstMatch(std::string_view fileSpec, std::uint16_t, MatchRecord& match, HostWaiter* waiter) {
  // A drive names no host directory.
  if (fileSpec.size() >= 2 && fileSpec[1] == ':') {
    match.Status = ENOENT;
    return;
  }
  const std::size_t cut = fileSpec.find_last_of("/\\");
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : fileSpec.substr(0, cut + 1);
  const std::string_view pattern = cut == std::string_view::npos ? fileSpec : fileSpec.substr(cut + 1);
  int error = 0;
  const std::optional<std::string> host = ResolveHostDirectory(directory, error);
  if (!host) {
    match.Status = error;
    return;
  }
  UniqueDir opened(::opendir(host->empty() ? "." : host->c_str()));
  if (!opened) {
    match.Status = errno;
    return;
  }
  auto state = std::make_unique<SearchState>(std::move(opened), pattern, waiter);
  // The record is only written once there is a match: a failed call leaves it as it was.
  if (!state->Next(match, error)) {
    match.Status = error != 0 ? error : SearchExhausted;
    return;
  }
  match.State = std::move(state);
  match.HostDirectory = *host;
}

void FindNextMatch(MatchRecord& match) {
  int error = 0;
  if (match.State == nullptr) {
    match.Status = SearchExhausted;
  } else if (!match.State->Next(match, error)) {
    match.Status = error != 0 ? error : SearchExhausted;
    match.State.reset();  // the directory and the threads go at once
  }
}
