// The estimate and the number layouts.
#include "reports/estimate.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

namespace {
// Fixed-length pieces are copied with their length known at compile time: no call per piece.
template <std::size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

int DecimalLength(std::uint64_t value) {
  int length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of value, ending at end, two at a time.
template <typename Unsigned>
void DigitsBefore(char* end, Unsigned value) {
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    end -= 2;
    std::memcpy(end, DigitPairs + pair, 2);
  }
  if (value >= 10) {
    std::memcpy(end - 2, DigitPairs + static_cast<std::size_t>(value) * 2, 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// value right-aligned in width columns at out (already blank), or whole when longer.
char* PutRightAligned(char* out, std::uint64_t value, int width, bool negative) {
  const int length = DecimalLength(value) + (negative ? 1 : 0);
  char* const end = out + std::max(length, width);
  DigitsBefore(end, value);
  if (negative) end[-length] = '-';
  return end;
}

// A size, right-aligned in 9 columns or whole when longer.
char* PutSizeField(char* out, std::int64_t size) {
  constexpr int Width = 9;
  std::memset(out, ' ', Width);
  // The usual case: it fits, so its digits go in from the right without counting them.
  if (size >= 0 && size < 1000000000) {
    DigitsBefore(out + Width, static_cast<std::uint32_t>(size));
    return out + Width;
  }
  const bool negative = size < 0;
  return PutRightAligned(out, negative ? 0 - static_cast<std::uint64_t>(size) : static_cast<std::uint64_t>(size), Width,
                         negative);
}

// Below this size the quotient in double lies closer to the exact one than any rounding boundary
// of a tenth (at least 1/(20 * rate) away unless exactly on it), so integer tenths round alike.
constexpr std::int64_t ExactTenthsBelow = std::int64_t{1} << 48;

// Whole tenths of a minute, rounded to the nearest; nothing exactly on a half.
std::optional<std::uint64_t> RoundedTenths(std::int64_t size, std::int16_t CharsPerSecond) {
  const auto rate = static_cast<std::uint32_t>(CharsPerSecond) * 60;
  const auto scaled = static_cast<std::uint64_t>(size) * 10;
  std::uint64_t tenths, rest;
  if (scaled <= UINT32_MAX) {
    // A 32-bit division is several times cheaper, and holds every size below 429 MB.
    tenths = static_cast<std::uint32_t>(scaled) / rate;
    rest = static_cast<std::uint32_t>(scaled) % rate;
  } else {
    tenths = scaled / rate;
    rest = scaled % rate;
  }
  if (2 * rest == rate) return std::nullopt;
  return 2 * rest > rate ? tenths + 1 : tenths;
}

// The minutes of an entry, one decimal, right-aligned in 5 columns or whole when longer.
char* PutMinutesField(char* out, std::int64_t size, std::int16_t CharsPerSecond) {
  constexpr int Width = 5;
  std::memset(out, ' ', Width);
  if (CharsPerSecond <= 0) {
    std::memcpy(out + Width - NoEstimate.size(), NoEstimate.data(), NoEstimate.size());
    return out + Width;
  }
  if (size >= 0 && size < ExactTenthsBelow) {
    // Exactly half a tenth gives nothing here: the binary quotient decides, as it always did.
    if (const std::optional<std::uint64_t> tenths = RoundedTenths(size, CharsPerSecond)) {
      const std::uint64_t whole = *tenths / 10;
      char* const end = whole < 1000 ? out + Width : out + DecimalLength(whole) + 2;
      end[-1] = static_cast<char>('0' + *tenths % 10);
      end[-2] = '.';
      if (whole <= UINT32_MAX) {
        DigitsBefore(end - 2, static_cast<std::uint32_t>(whole));
      } else {
        DigitsBefore(end - 2, whole);
      }
      return end;
    }
  }
  char text[64];
  const auto done =
      std::to_chars(text, text + sizeof text, *EstimateMinutes(size, CharsPerSecond), std::chars_format::fixed, 1);
  const auto length = static_cast<int>(done.ptr - text);
  char* const end = out + std::max(length, Width);
  std::memcpy(end - length, text, static_cast<std::size_t>(length));
  return end;
}
}  // namespace

char* PutEntryFields(char* out, std::string_view name, std::int64_t size, std::int16_t CharsPerSecond) {
  out = std::copy(name.begin(), name.end(), out);
  out = PutLiteral(out, "      ");
  out = PutSizeField(out, size);
  out = PutLiteral(out, " Bytes  for     ");
  out = PutMinutesField(out, size, CharsPerSecond);
  return PutLiteral(out, " Minutes ");
}

std::string EntryFields(std::string_view name, std::int64_t size, std::int16_t CharsPerSecond) {
  std::string line(name.size() + EntryFieldsRoom, ' ');
  line.resize(static_cast<std::size_t>(PutEntryFields(line.data(), name, size, CharsPerSecond) - line.data()));
  return line;
}
