// Directory search by file spec ("DIR/PATTERN", "*" and "?" wildcards) over the host.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SearchState;  // the search's private state: lets it continue

struct MatchRecord {
  std::shared_ptr<SearchState> State;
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

void FindFirstMatch(std::string_view fileSpec, std::uint16_t attributes, MatchRecord& match);
void FindNextMatch(MatchRecord& match);
inline int SearchStatus(const MatchRecord& match) { return match.Status; }
