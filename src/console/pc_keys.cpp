// Scan codes of the PC enhanced keyboard. With more than one modifier the PC's own order decides:
// Alt before Ctrl before Shift. Shift does not change the cursor and editing keys.
#include "console/pc_keys.h"

#include <array>
#include <string_view>

namespace {
struct PadScans {
  std::uint8_t Plain, Ctrl, Alt;
};
// In the order of PadKey.
constexpr std::array<PadScans, 10> PadScanTable{{
    {71, 119, 151},  // Home
    {72, 141, 152},  // Up
    {73, 132, 153},  // PgUp
    {75, 115, 155},  // Left
    {77, 116, 157},  // Right
    {79, 117, 159},  // End
    {80, 145, 160},  // Down
    {81, 118, 161},  // PgDn
    {82, 146, 162},  // Insert
    {83, 147, 163},  // Delete
}};

// Keys of the US layout by row, each with the scan code of its first key; a shifted character
// is the same key.
struct KeyRow {
  std::string_view Plain, Shifted;
  std::uint8_t FirstScan;
};
constexpr std::array<KeyRow, 3> LetterRows{{
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"zxcvbnm,./", "ZXCVBNM<>?", 44},
}};
// Alt with the digit row gives codes of its own, 120 on.
constexpr std::string_view DigitRow = "1234567890-=";
constexpr std::string_view ShiftedDigitRow = "!@#$%^&*()_+";
constexpr std::uint8_t AltDigitFirst = 120;
constexpr std::uint8_t AltBackslash = 43;

constexpr std::array<bool, 256> KnownScans = [] {
  std::array<bool, 256> known{};
  for (const PadScans& p : PadScanTable) known[p.Plain] = known[p.Ctrl] = known[p.Alt] = true;
  for (int scan = 59; scan <= 68; ++scan) known[scan] = true;    // F1-F10
  for (int scan = 84; scan <= 113; ++scan) known[scan] = true;   // with Shift, Ctrl, Alt
  for (int scan = 133; scan <= 140; ++scan) known[scan] = true;  // F11, F12
  for (const KeyRow& row : LetterRows) {
    for (std::size_t i = 0; i < row.Plain.size(); ++i) known[row.FirstScan + i] = true;
  }
  for (std::size_t i = 0; i < DigitRow.size(); ++i) known[AltDigitFirst + i] = true;
  known[AltBackslash] = known[ShiftTabScan] = known[AltEnterScan] = known[AltBackspaceScan] = known[AltTabScan] = true;
  return known;
}();
}  // namespace

std::optional<KeyModifiers> KeyModifiers::FromParameter(int m) {
  if (m < 1 || m > 16) return std::nullopt;
  const int bits = m - 1;
  // Bit 3 is Meta, which terminals send for the key that acts as Alt.
  return KeyModifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

std::uint8_t PadScan(PadKey key, KeyModifiers with) {
  const PadScans& p = PadScanTable[static_cast<std::size_t>(key)];
  return with.Alt ? p.Alt : with.Ctrl ? p.Ctrl : p.Plain;
}

std::uint8_t FunctionScan(int n, KeyModifiers with) {
  if (n >= 11) {
    const int plain = 133 + (n - 11);
    return static_cast<std::uint8_t>(with.Alt ? plain + 6 : with.Ctrl ? plain + 4 : with.Shift ? plain + 2 : plain);
  }
  const int base = with.Alt ? 104 : with.Ctrl ? 94 : with.Shift ? 84 : 59;
  return static_cast<std::uint8_t>(base + n - 1);
}

std::optional<std::uint8_t> AltScan(std::uint8_t character) {
  const char c = static_cast<char>(character);
  for (const KeyRow& row : LetterRows) {
    for (const std::string_view keys : {row.Plain, row.Shifted}) {
      if (const std::size_t at = keys.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(row.FirstScan + at);
      }
    }
  }
  for (const std::string_view keys : {DigitRow, ShiftedDigitRow}) {
    if (const std::size_t at = keys.find(c); at != std::string_view::npos) {
      return static_cast<std::uint8_t>(AltDigitFirst + at);
    }
  }
  if (c == '\\' || c == '|') return AltBackslash;
  return std::nullopt;
}

bool IsPcScan(std::uint8_t scan) { return KnownScans[scan]; }
