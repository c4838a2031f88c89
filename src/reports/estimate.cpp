// The number layouts of the totals: whole numbers and minutes in a field of their own.
#include "reports/estimate.h"

#include <charconv>

namespace {
std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}
}  // namespace

std::string WholeNumberField(std::int64_t value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return RightAligned(std::string(digits, end), width);
}

std::string MinutesField(std::optional<double> minutes, int width, int decimals) {
  if (!minutes) return RightAligned(std::string(NoEstimate), width);
  // Correctly rounded from the binary value, like printf's %.*f, at a fraction of its cost.
  std::string text(32, '\0');
  std::to_chars_result done;
  while (
      (done = std::to_chars(text.data(), text.data() + text.size(), *minutes, std::chars_format::fixed, decimals)).ec !=
      std::errc()) {
    text.resize(text.size() * 2);
  }
  text.resize(static_cast<std::size_t>(done.ptr - text.data()));
  return RightAligned(std::move(text), width);
}
