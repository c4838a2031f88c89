// Wildcard matching of host names against a search pattern.
#include "platform/name_pattern.h"

#include <algorithm>
#include <cstdint>

#include "codepage/cp437.h"

namespace {

std::uint8_t Fold(char c) { return FoldLetterCase(static_cast<std::uint8_t>(c)); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What the editors would have given for a typed text: UTF-8 with letters beyond ASCII in its code
// page 437 form, anything else as it is.
std::string TypedForm(std::string_view typed) {
  if (IsAscii(typed) || !DecodeUtf8(typed)) return std::string(typed);
  return HostNameToCp437(typed);
}

// The code page 437 form of a host name, in a buffer of the caller's for the usual lengths.
class HostForm {
 public:
  explicit HostForm(std::string_view name) {
    if (IsAscii(name)) {
      View = name;
      return;
    }
    char* out = Small;
    if (name.size() > sizeof Small) {
      Large.resize(name.size());
      out = Large.data();
    }
    View = std::string_view(out, HostNameToCp437(name, out));
  }
  std::string_view View;

 private:
  char Small[256];
  std::string Large;
};

// pattern is folded already; name is a code page 437 form.
bool Wildcard(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++, starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || static_cast<std::uint8_t>(pattern[p]) == Fold(name[n]))) {
      ++p, ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AllStars(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_not_of('*') == std::string_view::npos;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) : Folded(TypedForm(pattern)) {
  for (char& c : Folded) c = static_cast<char>(Fold(c));
  const std::string_view folded = Folded;
  DotFirst = !folded.empty() && folded[0] == '.';
  TrailingDotStar = folded.size() >= 2 && folded.substr(folded.size() - 2) == ".*";
  AnyName = AllStars(folded) || (TrailingDotStar && AllStars(folded.substr(0, folded.size() - 2)));
}

bool NamePattern::Matches(std::string_view hostName) const {
  if (Folded.empty() || hostName.empty()) return false;
  if (hostName[0] == '.' && !DotFirst) return false;
  if (AnyName) return true;
  const HostForm name(hostName);
  const std::string_view pattern = Folded;
  if (Wildcard(pattern, name.View)) return true;
  return TrailingDotStar && Wildcard(pattern.substr(0, pattern.size() - 2), name.View);
}

bool NameMatchesPattern(std::string_view pattern, std::string_view hostName) {
  return NamePattern(pattern).Matches(hostName);
}

bool SameNameIgnoringCase(std::string_view typed, std::string_view hostName) {
  const std::string form = TypedForm(typed);
  const HostForm name(hostName);
  return std::equal(form.begin(), form.end(), name.View.begin(), name.View.end(),
                    [](char a, char b) { return Fold(a) == Fold(b); });
}
