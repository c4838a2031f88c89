// The estimate and the number layouts.
#include "reports/estimate.h"

#include <cstdio>

std::optional<double> EstimateMinutes(std::int64_t Size, std::int16_t CharsPerSecond) {
  if (CharsPerSecond <= 0) return std::nullopt;
  // The product is exact in 32 bits; only the quotient is floating point.
  const std::int32_t rate = std::int32_t{CharsPerSecond} * 60;
  return static_cast<double>(Size) / static_cast<double>(rate);
}

MinutesTotal::MinutesTotal(std::int16_t CharsPerSecond) {
  if (CharsPerSecond > 0) Total = 0.0;
}

void MinutesTotal::Add(std::optional<double> EntryMinutes) {
  if (Total && EntryMinutes) *Total += *EntryMinutes;
}

namespace {
std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}
}  // namespace

std::string WholeNumberField(std::int64_t value, int width) { return RightAligned(std::to_string(value), width); }

std::string MinutesField(std::optional<double> minutes, int width, int decimals) {
  if (!minutes) return RightAligned(std::string(NoEstimate), width);
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, *minutes);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, *minutes);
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
