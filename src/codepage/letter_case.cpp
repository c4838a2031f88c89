// Letter case in code page 437: ASCII and the accented and Greek letters whose other case the code
// page also holds, so that names can be compared as a DOS directory would.
#include <array>

#include "codepage/cp437.h"

namespace {
// clang-format off
// Capital and small letter, where code page 437 has both.
constexpr std::pair<std::uint8_t, std::uint8_t> LetterPairs[] = {
    {128, 135},  // Ç ç
    {154, 129},  // Ü ü
    {144, 130},  // É é
    {142, 132},  // Ä ä
    {143, 134},  // Å å
    {146, 145},  // Æ æ
    {153, 148},  // Ö ö
    {165, 164},  // Ñ ñ
    {228, 229},  // Σ σ
    {232, 237},  // Φ φ
};
// clang-format on

constexpr std::array<std::uint8_t, 256> MakeFold() {
  std::array<std::uint8_t, 256> fold{};
  for (int code = 0; code < 256; ++code) fold[code] = static_cast<std::uint8_t>(code);
  for (int code = 'A'; code <= 'Z'; ++code) fold[code] = static_cast<std::uint8_t>(code - 'A' + 'a');
  for (const auto& [capital, small] : LetterPairs) fold[capital] = small;
  return fold;
}
constexpr std::array<std::uint8_t, 256> Fold = MakeFold();
}  // namespace

std::uint8_t FoldLetterCase(std::uint8_t code) { return Fold[code]; }
