// The rate as text: the one conversion that the configuration reader and the rate editor share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Leading blanks, then an optional sign and decimal digits, or "$" and hexadecimal digits, and
// nothing after them. Nothing when the text does not convert.
std::optional<std::int64_t> ConvertRateText(std::string_view text);
