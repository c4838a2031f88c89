// File-name wildcards: "*" any run of characters, "?" exactly one, letter case ignored the way code
// page 437 pairs its letters, compared on the code page 437 form of the host name.
#pragma once

#include <string>
#include <string_view>

// A pattern as the editors give it (code page 437 codes; a pattern in UTF-8, as a configuration
// file edited on the host may hold, is taken in its code page 437 form), prepared once for many
// names. "*.*" matches every name, a trailing ".*" also names without an extension; names beginning
// with "." only when the pattern does; an empty pattern matches nothing.
class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);
  bool Matches(std::string_view hostName) const;

 private:
  std::string Folded;
  bool DotFirst = false;
  bool AnyName = false;  // nothing but "*" (and a trailing ".*"): every name that may match at all
  bool TrailingDotStar = false;
};

bool NameMatchesPattern(std::string_view pattern, std::string_view hostName);
// A typed name (code page 437) against a host name, letter case ignored as above.
bool SameNameIgnoringCase(std::string_view typed, std::string_view hostName);
