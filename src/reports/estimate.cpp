// The estimate and the number layouts.
#include "reports/estimate.h"

#include <charconv>

std::optional<double> EstimateMinutes(std::int64_t Size, std::int16_t CharsPerSecond) {
  if (CharsPerSecond <= 0) return std::nullopt;
  // The product is exact in 32 bits; only the quotient is floating point.
  const std::int32_t rate = std::int32_t{CharsPerSecond} * 60;
  return static_cast<double>(Size) / static_cast<double>(rate);
}

void MinutesTotal::Add(std::optional<double> EntryMinutes) {
  if (!EntryMinutes) {
    Total.reset();
  } else if (Total) {
    *Total += *EntryMinutes;
  }
}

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

std::string EntryFields(std::string_view name, std::int64_t size, std::optional<double> minutes) {
  std::string line(name);
  line += "      ";
  line += WholeNumberField(size, 9);
  line += " Bytes  for     ";
  line += MinutesField(minutes, 5, 1);
  line += " Minutes ";
  return line;
}
