// Host file names on the program's 12-character screens and in its files.
#pragma once

#include <string>
#include <string_view>

constexpr std::size_t NameCells = 12;
// Shown in place of the cut part of a name longer than its 12 cells.
constexpr char NameCutMarker = '~';

// Exactly 12 code page 437 cells: short names padded with blanks; longer ones cut in the stem with
// the marker, so the start, the end of the stem and the extension stay in view.
std::string ScreenName(std::string_view hostName);
// The code page 437 form, padded with blanks to 12 when shorter, never cut (the report file).
std::string ReportName(std::string_view hostName);
