// Converting a typed or stored rate.
#include "defaults/rate_text.h"

namespace {
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}
}  // namespace

std::optional<std::int64_t> ConvertRateText(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return std::nullopt;
  bool negative = false;
  int base = 10;
  if (text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) return std::nullopt;
  // Texts here are at most 8 characters, so the value cannot overflow; the cap keeps it so anyway.
  constexpr std::int64_t Cap = std::int64_t{1} << 40;
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return std::nullopt;
    if (value < Cap) value = value * base + digit;
  }
  return negative ? -value : value;
}
