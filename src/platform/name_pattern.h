// File-name wildcards: "*" any run of characters, "?" exactly one, ASCII case ignored.
#pragma once

#include <string_view>

bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// "*.*" matches every name, a trailing ".*" also names without an extension; names beginning with
// "." only when the pattern does; an empty pattern matches nothing.
bool NameMatchesPattern(std::string_view pattern, std::string_view name);
