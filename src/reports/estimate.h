// The transfer-time estimate, the walk over the Catalogue and the number layouts all reports share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/program.h"

inline constexpr char TimeReportName[] = "SENDTIME.TXT";
// What a minutes field shows when the rate gives no estimate.
inline constexpr std::string_view NoEstimate = "n/a";

// Minutes to send Size bytes at CharsPerSecond; nothing for a rate of 0 or below (no division).
// Inline: the reports call it once per tagged entry.
inline std::optional<double> EstimateMinutes(std::int64_t Size, std::int16_t CharsPerSecond) {
  if (CharsPerSecond <= 0) return std::nullopt;
  // The product is exact in 32 bits; only the quotient is floating point.
  const std::int32_t rate = std::int32_t{CharsPerSecond} * 60;
  return static_cast<double>(Size) / static_cast<double>(rate);
}

// The running TotalMinutes of one report: the sum of the unrounded estimates, in walk order. It
// starts at 0, and a tagged entry without an estimate leaves the total without one.
class MinutesTotal {
 public:
  void Add(std::optional<double> EntryMinutes) {
    if (!EntryMinutes) {
      Total.reset();
    } else if (Total) {
      *Total += *EntryMinutes;
    }
  }
  std::optional<double> Value() const { return Total; }

 private:
  std::optional<double> Total = 0.0;
};

// Right-aligned in width characters; a longer text is written whole.
std::string WholeNumberField(std::int64_t value, int width);
// Fixed point with the given decimals, rounded to the nearest; "n/a" when there is no estimate.
std::string MinutesField(std::optional<double> minutes, int width, int decimals);

// Room an entry line takes beyond its name, whatever the size and the rate.
inline constexpr std::size_t EntryFieldsRoom = 80;

// Entry lines at one rate. The reports write thousands of them, so the division by the rate is
// made a multiplication once, and a line of whole tenths of a minute allocates nothing.
class EntryFormatter {
 public:
  explicit EntryFormatter(std::int16_t CharsPerSecond);
  // An entry line from the name on, written at out (which has room for the name and
  // EntryFieldsRoom more); returns its end.
  char* Put(char* out, std::string_view name, std::int64_t size) const;
  // The line of the file and printer reports: eleven blanks, the name in code page 437 in at
  // least 12 cells, the fields, CR LF. Written at out, which has ReportLineRoom bytes.
  char* PutReportLine(char* out, const FileEntry& entry) const;
  // The code page 437 form of a name is never longer than the host's bytes.
  static std::size_t ReportLineRoom(const FileEntry& entry);
  // No line of the reports is shorter: a name of 12 cells and fields at their widths.
  static constexpr std::size_t ShortestReportLine = 70;

 private:
  char* PutSizeAndMinutes(char* out, std::int64_t size) const;
  // Whole tenths of a minute, rounded to the nearest; nothing exactly on a half. Below 2^48.
  std::optional<std::uint64_t> RoundedTenths(std::int64_t size) const;

  std::int16_t Rate;
  std::uint64_t PerMinute;   // characters; 0 when the rate gives no estimate
  std::uint64_t Reciprocal;  // 2^64 / PerMinute, rounded down
};
// The same as a text, for the screen report.
std::string EntryFields(std::string_view name, std::int64_t size, std::int16_t CharsPerSecond);

inline constexpr std::string_view TaggedCountLabel = "Total Files Tagged...........: ";
inline constexpr std::string_view TaggedBytesLabel = "Total Cumulative Bytes Is....: ";
inline constexpr std::string_view TotalMinutesLabel = "Total Time For All Files.....: ";

inline bool IsTagged(const FileEntry& entry) { return entry.Mark != MarkUntagged; }

// EntryCount - 1 steps from FirstEntry, calling handle on each tagged entry; CurrentEntry is the
// cursor and is left where the walk ends.
template <typename Handle>
void WalkCatalogue(Program& P, Handle&& handle) {
  P.CurrentEntry = P.FirstEntry;
  for (std::int32_t step = 1; step < P.EntryCount && P.CurrentEntry != nullptr; ++step) {
    // The next entry is fetched while this one is handled: a large catalogue is not in cache.
    FileEntry* next = P.CatalogueStore.Follow(P.CurrentEntry->Next);
    __builtin_prefetch(next);
    if (IsTagged(*P.CurrentEntry)) handle(*P.CurrentEntry);
    P.CurrentEntry = next;
  }
}
