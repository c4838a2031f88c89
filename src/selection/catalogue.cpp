// The Catalogue: every non-empty match of the search, in directory order, linked into a ring.
#include <new>

#include "console/primitives.h"
#include "console/run_time_error.h"
#include "platform/dir_search.h"
#include "platform/io_state.h"
#include "selection/host_names.h"
#include "selection/selection.h"
#include "state/program.h"

namespace {

// Skips empty files wherever they stand; false once the search has run out.
bool SkipEmptyFiles(MatchRecord& match) {
  while (SearchStatus(match) == 0 && match.Size == 0) FindNextMatch(match);
  return SearchStatus(match) == 0;
}

// The entry is the Program's, so it lives exactly as long as the run that built it.
FileEntry* NewEntry(Program& P) { return &P.CatalogueStore.emplace_back(); }

void FillEntry(Program& P, const MatchRecord& match) {
  FileEntry& entry = *P.CurrentEntry;
  entry.Index = P.EntryCount;
  P.CatalogueStore.SetName(entry, match.Name);  // whole: the send list and the report file need it so
  if (entry.Name().size() < NameCells) PadName(P);
  entry.Size = match.Size;
}

}  // namespace

void ClearEntry(Program& P) {
  FileEntry& entry = *P.CurrentEntry;
  P.CatalogueStore.SetName(entry, std::string_view("            ", NameCells));
  entry.Size = 0;
  entry.Index = 0;
  entry.Mark = MarkUntagged;
}

void PadName(Program& P) {
  FileEntry& entry = *P.CurrentEntry;
  if (entry.Name().size() >= NameCells) return;
  std::string name(entry.Name());
  name.append(NameCells - name.size(), ' ');
  P.CatalogueStore.SetName(entry, name);
}

void BuildCatalogue(Program& P) {
  SetColors(P.Screen, 1, 15);
  // Memory running out anywhere in the build is the heap overflow of a catalogue entry.
  try {
    MatchRecord match;
    for (;;) {
      // The search-spec panel stands on the terminal while a large directory is read.
      P.Screen.Present();
      FindFirstMatch(P.SearchSpec, AttributeNone, match, P.Io.Waiter);
      if (SkipEmptyFiles(match)) break;
      NoFilesDialog(P);
    }
    P.SearchDirectory = match.HostDirectory;

    P.CurrentEntry = P.FirstEntry = NewEntry(P);
    ClearEntry(P);
    P.EntryCount = 1;
    FillEntry(P, match);
    for (;;) {
      FindNextMatch(match);
      const bool more = SkipEmptyFiles(match);
      ++P.EntryCount;
      if (!more) break;
      const EntryLink previous = P.CatalogueStore.size() - 1;
      FileEntry* entry = NewEntry(P);
      entry->Prev = previous;
      P.CurrentEntry->Next = previous + 1;
      P.CurrentEntry = entry;
      ClearEntry(P);
      FillEntry(P, match);
    }
    P.CurrentEntry->Next = 0;  // FirstEntry
  } catch (const std::bad_alloc&) {
    StopWithRunTimeError(P.Screen, ErrorOutOfMemory);
  }
}
