// Entry lines: the name, the size, the minutes and the fixed texts between them, and the reports'
// whole line around them. The usual line is made a word at a time; any other goes digit by digit.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "reports/estimate.h"
#include "selection/host_names.h"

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
  const bool negative = size < 0;
  return PutRightAligned(out, negative ? 0 - static_cast<std::uint64_t>(size) : static_cast<std::uint64_t>(size), Width,
                         negative);
}

constexpr int MinutesWidth = 5;

// Whole tenths of a minute as "W.T", right-aligned in 5 columns or whole when longer.
char* PutTenths(char* out, std::uint64_t tenths) {
  std::memset(out, ' ', MinutesWidth);
  const std::uint64_t whole = tenths / 10;
  char* const end = whole < 1000 ? out + MinutesWidth : out + DecimalLength(whole) + 2;
  end[-1] = static_cast<char>('0' + tenths % 10);
  end[-2] = '.';
  DigitsBefore(end - 2, whole);
  return end;
}

// Below this size the quotient in double lies closer to the exact one than any rounding boundary
// of a tenth (at least 1/(20 * rate) away unless exactly on it), so integer tenths round alike.
constexpr std::int64_t ExactTenthsBelow = std::int64_t{1} << 48;

// Words of eight characters, the first in the lowest byte: on a little-endian host only.
constexpr bool WordsInOrder = std::endian::native == std::endian::little;
constexpr std::uint64_t EightZeros = 0x3030303030303030, EightBlanks = 0x2020202020202020;

// "0000" to "9999", so that four digits take one look-up.
constexpr std::array<char, 40000> MakeFourDigits() {
  std::array<char, 40000> digits{};
  for (int i = 0; i < 10000; ++i) {
    for (int k = 0, rest = i; k < 4; ++k, rest /= 10)
      digits[static_cast<std::size_t>(4 * i + 3 - k)] = static_cast<char>('0' + rest % 10);
  }
  return digits;
}
alignas(64) constexpr std::array<char, 40000> FourDigits = MakeFourDigits();

std::uint64_t FourDigitsOf(std::uint64_t value) {
  std::uint32_t word;
  std::memcpy(&word, FourDigits.data() + 4 * value, 4);
  return word;
}

// The eight digits of value (below 10^8), zeros in front included.
std::uint64_t EightDigitsOf(std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  return FourDigitsOf(high) | FourDigitsOf(value - high * 10000) << 32;
}

// Zeros in front of the text, at most `most`.
int LeadingZeros(std::uint64_t text, int most) {
  return std::countr_zero((text ^ EightZeros) | std::uint64_t{1} << (8 * most)) / 8;
}

std::uint64_t BlankLeadingZeros(std::uint64_t text, int most) {
  const std::uint64_t front = (std::uint64_t{1} << (8 * LeadingZeros(text, most))) - 1;
  return (text & ~front) | (EightBlanks & front);
}

void PutWord(char* out, std::uint64_t word) { std::memcpy(out, &word, 8); }

// The usual line from the blanks after the name to the end of the minutes: a size of nine digits
// at most and minutes below ten million.
char* PutUsualSizeAndMinutes(char* out, std::uint32_t size, std::uint64_t tenths) {
  // Six blanks, the size's nine columns, the text after it; the size is written over it.
  PutLiteral(out,
             "      "
             "         "
             " Bytes  for     ");
  const std::uint32_t first = size / 100000000;
  const std::uint64_t rest = EightDigitsOf(size - first * 100000000);
  out[6] = first == 0 ? ' ' : static_cast<char>('0' + first);
  PutWord(out + 7, first == 0 ? BlankLeadingZeros(rest, 7) : rest);
  char* end = out + 31;
  if (tenths < 10000) {
    // "WWWT" becomes "WWW.T", the units of the whole minutes always shown.
    const std::uint64_t four = FourDigitsOf(tenths);
    PutWord(end, BlankLeadingZeros((four & 0xFFFFFF) | std::uint64_t{'.'} << 24 | (four >> 24) << 32, 2));
    end += 5;
  } else {
    // Five digits or more: the zeros in front go, and the last digit moves right for the point.
    const std::uint64_t text = EightDigitsOf(static_cast<std::uint32_t>(tenths));
    // Counted from the value, so that where the text goes does not wait for the digits.
    const int zeros = (tenths < 100000 ? 1 : 0) + (tenths < 1000000 ? 1 : 0) + (tenths < 10000000 ? 1 : 0);
    PutWord(end, text >> (8 * zeros));
    end += 9 - zeros;
    end[-1] = static_cast<char>(text >> 56);
    end[-2] = '.';
  }
  return end;
}

constexpr char ReportIndent[] = "           ";

// Eight bytes at a time: this runs for every line of a report.
bool IsAscii(std::string_view name) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    high |= word;
  }
  for (; i < name.size(); ++i) high |= static_cast<unsigned char>(name[i]);
  return (high & 0x8080808080808080) == 0;
}

// Any name but a padded ASCII one, in code page 437 and padded to 12 cells.
char* PutOtherName(char* out, std::string_view name) {
  std::string converted;
  if (!IsAscii(name)) name = converted = ReportName(name);
  out = std::copy(name.begin(), name.end(), out);
  if (name.size() < NameCells) out = std::fill_n(out, NameCells - name.size(), ' ');
  return out;
}
}  // namespace

EntryFormatter::EntryFormatter(std::int16_t CharsPerSecond)
    : Rate(CharsPerSecond),
      PerMinute(CharsPerSecond > 0 ? static_cast<std::uint64_t>(CharsPerSecond) * 60 : 0),
      Reciprocal(PerMinute != 0 ? UINT64_MAX / PerMinute : 0) {}

std::optional<std::uint64_t> EntryFormatter::RoundedTenths(std::int64_t size) const {
  const auto scaled = static_cast<std::uint64_t>(size) * 10;
#ifdef __SIZEOF_INT128__
  // The reciprocal is rounded down, so the quotient it gives is at most one short.
  __extension__ using Wide = unsigned __int128;
  auto tenths = static_cast<std::uint64_t>(static_cast<Wide>(scaled) * Reciprocal >> 64);
#else
  std::uint64_t tenths = scaled / PerMinute;
#endif
  std::uint64_t rest = scaled - tenths * PerMinute;
  if (rest >= PerMinute) ++tenths, rest -= PerMinute;
  // Exactly half a tenth gives nothing here: the binary quotient decides, as it always did.
  if (2 * rest == PerMinute) return std::nullopt;
  return 2 * rest > PerMinute ? tenths + 1 : tenths;
}

inline char* EntryFormatter::PutSizeAndMinutes(char* out, std::int64_t size) const {
  const bool wholeTenths = PerMinute != 0 && size >= 0 && size < ExactTenthsBelow;
  const std::optional<std::uint64_t> tenths = wholeTenths ? RoundedTenths(size) : std::nullopt;
  if (WordsInOrder && tenths && size < 1000000000 && *tenths < 100000000) {
    return PutUsualSizeAndMinutes(out, static_cast<std::uint32_t>(size), *tenths);
  }
  out = PutLiteral(out, "      ");
  out = PutSizeField(out, size);
  out = PutLiteral(out, " Bytes  for     ");
  if (tenths) return PutTenths(out, *tenths);
  // Rare: no estimate, exactly on a half, or a size too large for whole tenths.
  const std::string minutes = MinutesField(EstimateMinutes(size, Rate), MinutesWidth, 1);
  return std::copy(minutes.begin(), minutes.end(), out);
}

char* EntryFormatter::Put(char* out, std::string_view name, std::int64_t size) const {
  out = std::copy(name.begin(), name.end(), out);
  return PutLiteral(PutSizeAndMinutes(out, size), " Minutes ");
}

std::size_t EntryFormatter::ReportLineRoom(const FileEntry& entry) {
  return sizeof ReportIndent - 1 + std::max(entry.Name().size(), NameCells) + EntryFieldsRoom + 2;
}

char* EntryFormatter::PutReportLine(char* out, const FileEntry& entry) const {
  out = PutLiteral(out, ReportIndent);
  // The usual name: padded by the catalogue, and ASCII, which is its own code page 437 form.
  const std::string_view name = entry.Name();
  if (name.size() == NameCells && IsAscii(name)) {
    std::memcpy(out, name.data(), NameCells);
    out += NameCells;
  } else {
    out = PutOtherName(out, name);
  }
  return PutLiteral(PutSizeAndMinutes(out, entry.Size), " Minutes \r\n");
}

std::string EntryFields(std::string_view name, std::int64_t size, std::int16_t CharsPerSecond) {
  std::string line(name.size() + EntryFieldsRoom, ' ');
  line.resize(static_cast<std::size_t>(EntryFormatter(CharsPerSecond).Put(line.data(), name, size) - line.data()));
  return line;
}
