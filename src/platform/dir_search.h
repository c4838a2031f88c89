// Directory search by file spec ("DIR/PATTERN", "*" and "?" wildcards) over the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class HostWaiter;
class SearchState;  // the search's private state: lets it continue

struct MatchRecord {
  MatchRecord();
  MatchRecord(MatchRecord&&) noexcept;
  MatchRecord& operator=(MatchRecord&&) noexcept;
  ~MatchRecord();

  // Owned by this record alone: a search is continued through one record only.
  std::unique_ptr<SearchState> State;
  std::uint8_t Attribute = 0;
  std::uint32_t Time = 0;
  std::int64_t Size = 0;
  std::string Name;  // the bare name as the host stores it (bytes), whole
  // The directory the search reached, as the host spells it ("" for the current directory,
  // otherwise ending in "/").
  std::string HostDirectory;
  // 0 when the last call delivered a match, otherwise the host's error code.
  int Status = 0;
};

// Attribute bits a search may admit besides ordinary files.
constexpr std::uint16_t AttributeNone = 0;
// Status when the search has no (more) matches.
constexpr int SearchExhausted = 18;

// A failed call changes nothing in the record but Status. With a waiter, the search looks for the
// break key and the ending signals between entries (CheckStop throws ProgramExit).
void FindFirstMatch(std::string_view fileSpec, std::uint16_t attributes, MatchRecord& match,
                    HostWaiter* waiter = nullptr);
void FindNextMatch(MatchRecord& match);
inline int SearchStatus(const MatchRecord& match) { return match.Status; }
