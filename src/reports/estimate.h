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
std::optional<double> EstimateMinutes(std::int64_t Size, std::int16_t CharsPerSecond);

// The running TotalMinutes of one report: the sum of the unrounded estimates, in walk order.
class MinutesTotal {
 public:
  explicit MinutesTotal(std::int16_t CharsPerSecond);
  void Add(std::optional<double> EntryMinutes);
  std::optional<double> Value() const { return Total; }

 private:
  std::optional<double> Total;
};

// Right-aligned in width characters; a longer text is written whole.
std::string WholeNumberField(std::int64_t value, int width);
// Fixed point with the given decimals, rounded to the nearest; "n/a" when there is no estimate.
std::string MinutesField(std::optional<double> minutes, int width, int decimals);

// An entry line from the name on, as every report writes it.
std::string EntryFields(std::string_view name, std::int64_t size, std::optional<double> minutes);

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
    if (IsTagged(*P.CurrentEntry)) handle(*P.CurrentEntry);
    P.CurrentEntry = P.CatalogueStore.Follow(P.CurrentEntry->Next);
  }
}
