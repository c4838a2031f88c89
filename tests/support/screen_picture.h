// Whole screens as pictures: 25 rows of glyphs and each row's colour runs, in the form DumpScreen
// prints, so a failing test's dump and its picture can be read side by side.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "codepage/cp437.h"
#include "console/scripted_backend.h"
#include "support/screen_test.h"

namespace picture {

// The rows a picture shows, over base: a glyph row ("NN |...|", its cells between the first and
// the last "|") replaces that row's characters; "row NN: a-b fg/bg ..." gives columns a to b their
// colours ("*" after them: blinking). A picture of all 25 rows is a whole screen.
inline Grid Overlay(Grid base, std::string_view text) {
  // base comes in by value, so the caller's grid stays as it was and the altered copy is returned.
  // The text is copied into a string because the stream reads from one. A raw literal that opens
  // with a line break gives an empty first line; with no bar in it, open and close are both npos,
  // so it falls through both branches.
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 tests for a prefix and does not search the line. A glyph row starts
    // with its number, so the word row among its glyphs cannot make it a colour line, and a colour
    // line is taken here before any bar is looked for.
    if (line.rfind("row ", 0) == 0) {
      std::istringstream runs(line.substr(4));
      int row = 0;
      char colon = 0;
      // Reads "12:" as the number 12 and the colon. If either is missing the stream has failed,
      // and the loop below does nothing. The row and columns go to At as written, so a colour line
      // has to stay within 25 rows and 80 columns.
      runs >> row >> colon;
      // Takes two words at a time, the columns and their colours: 3-23 and 9/1, then 24-51 and
      // 15/0. A last word without its partner is dropped.
      for (std::string run, colours; runs >> run >> colours;) {
        int first = 0, last = 0, fg = 0, bg = 0;
        char blink = 0;
        // A pair whose first word is not two numbers joined by a hyphen is passed over whole, so a
        // single column has to be written as 3-3.
        if (std::sscanf(run.c_str(), "%d-%d", &first, &last) != 2) continue;
        // For 15/1* this stores 15, 1 and the star. For 15/1 nothing is left for the last
        // conversion, blink keeps its zero, and the run is set to steady even where base blinked.
        std::sscanf(colours.c_str(), "%d/%d%c", &fg, &bg, &blink);
        // Both ends are included, so 24-51 colours 28 cells and 3-3 one.
        for (int column = first; column <= last; ++column) {
          Cell& cell = base.At(column, row);
          // Char is left alone, as the glyph branch leaves the colours alone; the two kinds of
          // line can therefore come in either order, or one without the other.
          cell.Fg = static_cast<std::uint8_t>(fg), cell.Bg = static_cast<std::uint8_t>(bg), cell.Blink = blink == '*';
        }
      }
    } else if (const std::size_t open = line.find('|'), close = line.rfind('|'); open != close) {
      // atoi skips leading blanks and stops at the first character that is not a digit, so " 1 "
      // gives 1. Text without a number gives 0, which the loop below refuses as a row. Taking the
      // first and last bar lets a row have bars among its own glyphs.
      const int row = std::atoi(line.substr(0, open).c_str());
      // Cells are counted in characters, not bytes: a frame glyph such as ═ takes three bytes in
      // UTF-8 but fills one cell. Text that does not decode yields no value and leaves its row as
      // base had it.
      const std::optional<std::u32string> glyphs = DecodeUtf8(line.substr(open + 1, close - open - 1));
      // The row must be 1 to 25, glyphs is tested before it is dereferenced, and glyphs past the
      // 80th are dropped. A shorter row changes as many cells as it has glyphs: ten glyphs set
      // columns 1 to 10, and 11 to 80 keep base's characters.
      for (std::size_t i = 0; row >= 1 && row <= 25 && glyphs && i < glyphs->size() && i < 80; ++i) {
        // Index 0 is column 1. The grid holds code page 437 codes, so ╔ is stored as C9 hex; a
        // glyph with no such code becomes a question mark.
        base.At(static_cast<int>(i) + 1, row).Char = UnicodeToCp437((*glyphs)[i]).value_or('?');
      }
    }
  }
  return base;
}

// Starts from a default Grid, so a row or colour run missing from the text is expected to have the
// default's cells. Use Overlay with a drawn grid when the picture gives part of a screen.
inline Grid Parse(std::string_view text) { return Overlay(Grid{}, text); }

// Characters and attributes of every cell; on a difference, the lines of the two dumps that differ.
inline ::testing::AssertionResult SameScreen(const Grid& got, const Grid& expected) {
  // The cells decide, not the dumps; these are made when the comparison has already failed.
  if (got == expected) return ::testing::AssertionSuccess();
  std::istringstream gotLines(DumpScreen(got)), wantLines(DumpScreen(expected));
  auto failure = ::testing::AssertionFailure();
  failure << "the screen differs from its picture (- picture, + screen):\n";
  // Both dumps have the same layout, so they are walked in step and line n is held against line n.
  // If one cell of row 3 has the wrong colour and the right character, the row 3 colour lines are
  // printed and its glyph lines are not. The walk stops when either dump ends.
  for (std::string a, b; std::getline(wantLines, a) && std::getline(gotLines, b);) {
    if (a != b) failure << "- " << a << "\n+ " << b << "\n";
  }
  return failure << "the whole screen:\n" << DumpScreen(got);
}

// Lets a picture constant be passed as it stands. The text has to describe the whole screen,
// because Parse puts nothing of got under it.
inline ::testing::AssertionResult SameScreen(const Grid& got, std::string_view text) {
  return SameScreen(got, Parse(text));
}

// Code page 437 codes written into a picture from (column, row) on, in the given colours.
inline void Put(Grid& grid, int column, int row, std::string_view codes, Colours c) {
  // One byte is one cell, so codes must be code page 437 and not UTF-8. Nothing here wraps, clips
  // or treats a line end specially: 31 codes from column 7 fill columns 7 to 37, and the caller
  // keeps the text within the row.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The whole cell is replaced, blink included, so nothing of what was there shows through.
    // Where char is signed, the code C9 hex reads as -55; the cast brings it back to 201.
    grid.At(column + static_cast<int>(i), row) = Cell{
        static_cast<std::uint8_t>(codes[i]), static_cast<std::uint8_t>(c.Fg), static_cast<std::uint8_t>(c.Bg), c.Blink};
  }
}

// Changes the attributes and keeps the characters, where Put would need the text again. Column 28
// with length 7 covers 28 to 34; a length of zero or less changes nothing.
inline void Recolour(Grid& grid, int column, int row, int length, Colours c) {
  for (int i = 0; i < length; ++i) {
    Cell& cell = grid.At(column + i, row);
    cell.Fg = static_cast<std::uint8_t>(c.Fg), cell.Bg = static_cast<std::uint8_t>(c.Bg), cell.Blink = c.Blink;
  }
}

// The title frame without the key help: every stage's backdrop.
inline constexpr std::string_view TitleFramePicture = R"(
 1 |Kelvanor!                         v2.0                               By R. Velk |
 2 |╔══════════════════════════════════════════════════════════════════════════════╗|
 3 |║                                                                              ║|
 4 |║                                                                              ║|
 5 |║                                                                              ║|
 6 |║                                                                              ║|
 7 |║                                                                              ║|
 8 |║                                                                              ║|
 9 |║                                                                              ║|
10 |║                                                                              ║|
11 |║                                                                              ║|
12 |║                                                                              ║|
13 |║                                                                              ║|
14 |║                                                                              ║|
15 |║                                                                              ║|
16 |║                                                                              ║|
17 |║                                                                              ║|
18 |║                                                                              ║|
19 |║                                                                              ║|
20 |║                                                                              ║|
21 |║                                                                              ║|
22 |║                                                                              ║|
23 |║                                                                              ║|
24 |╚══════════════════════════════════════════════════════════════════════════════╝|
25 |                                                                                |
row 1: 1-80 0/3
row 2: 1-80 15/1
row 3: 1-80 15/1
row 4: 1-80 15/1
row 5: 1-80 15/1
row 6: 1-80 15/1
row 7: 1-80 15/1
row 8: 1-80 15/1
row 9: 1-80 15/1
row 10: 1-80 15/1
row 11: 1-80 15/1
row 12: 1-80 15/1
row 13: 1-80 15/1
row 14: 1-80 15/1
row 15: 1-80 15/1
row 16: 1-80 15/1
row 17: 1-80 15/1
row 18: 1-80 15/1
row 19: 1-80 15/1
row 20: 1-80 15/1
row 21: 1-80 15/1
row 22: 1-80 15/1
row 23: 1-80 15/1
row 24: 1-80 15/1
row 25: 1-80 0/3
)";

// The about screen in start mode, its prompt under the frames.
inline constexpr std::string_view AboutScreenPicture = R"(
 1 |  ░░░░░░░░░░░░░░░░░░░░░► Welcome To Kelvanor v2.0 ◄░░░░░░░░░░░░░░░░░░░░░░░░░░   |
 2 |  ░                                                                         ░   |
 3 |  ░   ╔══════════════════════════════════════════════════════════╗          ░   |
 4 |  ░   ║                                                          ║          ░   |
 5 |  ░   ║    This Program was developed for the Massive, Modem     ║          ░   |
 6 |  ░   ║   Crazy Community out there.  It combines some of the    ║          ░   |
 7 |  ░   ║     best features of a file tagger with the original     ║          ░   |
 8 |  ░   ║     Kelvanor v1.0's  time estimating and information     ║          ░   |
 9 |  ░   ║    filtering Features to help give you more Bang For     ║          ░   |
10 |  ░   ║     Your Buck.                                           ║          ░   |
11 |  ░   ║                                                          ║          ░   |
12 |  ░   ║                                                          ║          ░   |
13 |  ░   ║                                                          ║          ░   |
14 |  ░   ║                                                          ║          ░   |
15 |  ░   ║                                                          ║          ░   |
16 |  ░   ║                                                          ║          ░   |
17 |  ░   ║                                                          ║          ░   |
18 |  ░   ║                                                          ║          ░   |
19 |  ░   ╚══════════════════════════════════════════════════════════╝          ░   |
20 |  ░                                                                         ░   |
21 |  ░                                                                         ░   |
22 |  ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   |
23 |                                                                                |
24 |                         <Press Any Key to Continue>                            |
25 |                                                                                |
row 1: 1-2 15/0 3-23 9/1 24-51 15/0 52-77 9/1 78-80 15/0
row 2: 1-2 15/0 3-3 9/1 4-76 15/0 77-77 9/1 78-80 15/0
row 3: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-76 15/0 77-77 9/1 78-80 15/0
row 4: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-76 15/0 77-77 9/1 78-80 15/0
row 5: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 6: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 7: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 8: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 9: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 10: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 11: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 12: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 13: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 14: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 15: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 16: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 17: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 18: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 19: 1-2 15/0 3-3 9/1 4-6 15/0 7-67 15/1 68-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 20: 1-2 15/0 3-3 9/1 4-9 15/0 10-70 15/7 71-76 15/0 77-77 9/1 78-80 15/0
row 21: 1-2 15/0 3-3 9/1 4-76 15/0 77-77 9/1 78-80 15/0
row 22: 1-2 15/0 3-77 9/1 78-80 15/0
row 23: 1-80 15/0
row 24: 1-25 15/0 26-52 15/1 53-80 15/0
row 25: 1-80 15/0
)";

// The about screen stopped by a pending error at its first frame character: shadow and panel.
inline constexpr std::string_view AboutStoppedPicture = R"(
 1 |                                                                                |
 2 |                                                                                |
 3 |                                                                                |
 4 |                                                                                |
 5 |                                                                                |
 6 |                                                                                |
 7 |                                                                                |
 8 |                                                                                |
 9 |                                                                                |
10 |                                                                                |
11 |                                                                                |
12 |                                                                                |
13 |                                                                                |
14 |                                                                                |
15 |                                                                                |
16 |                                                                                |
17 |                                                                                |
18 |                                                                                |
19 |                                                                                |
20 |                                                                                |
21 |                                                                                |
22 |                                                                                |
23 |                                                                                |
24 |                                                                                |
25 |                                                                                |
row 1: 1-80 15/0
row 2: 1-80 15/0
row 3: 1-6 15/0 7-67 15/1 68-80 15/0
row 4: 1-6 15/0 7-67 15/1 68-80 15/0
row 5: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 6: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 7: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 8: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 9: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 10: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 11: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 12: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 13: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 14: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 15: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 16: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 17: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 18: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 19: 1-6 15/0 7-67 15/1 68-70 15/7 71-80 15/0
row 20: 1-9 15/0 10-70 15/7 71-80 15/0
row 21: 1-80 15/0
row 22: 1-80 15/0
row 23: 1-80 15/0
row 24: 1-80 15/0
row 25: 1-80 15/0
)";

// The title frame stopped by a pending error at its first frame character: the bars and the work
// area painted, no text, no frame.
inline constexpr std::string_view TitleStoppedPicture = R"(
 1 |                                                                                |
 2 |                                                                                |
 3 |                                                                                |
 4 |                                                                                |
 5 |                                                                                |
 6 |                                                                                |
 7 |                                                                                |
 8 |                                                                                |
 9 |                                                                                |
10 |                                                                                |
11 |                                                                                |
12 |                                                                                |
13 |                                                                                |
14 |                                                                                |
15 |                                                                                |
16 |                                                                                |
17 |                                                                                |
18 |                                                                                |
19 |                                                                                |
20 |                                                                                |
21 |                                                                                |
22 |                                                                                |
23 |                                                                                |
24 |                                                                                |
25 |                                                                                |
row 1: 1-80 0/3
row 2: 1-80 15/1
row 3: 1-80 15/1
row 4: 1-80 15/1
row 5: 1-80 15/1
row 6: 1-80 15/1
row 7: 1-80 15/1
row 8: 1-80 15/1
row 9: 1-80 15/1
row 10: 1-80 15/1
row 11: 1-80 15/1
row 12: 1-80 15/1
row 13: 1-80 15/1
row 14: 1-80 15/1
row 15: 1-80 15/1
row 16: 1-80 15/1
row 17: 1-80 15/1
row 18: 1-80 15/1
row 19: 1-80 15/1
row 20: 1-80 15/1
row 21: 1-80 15/1
row 22: 1-80 15/1
row 23: 1-80 15/1
row 24: 1-80 15/1
row 25: 1-80 0/3
)";

// Built from the plain picture, so a change to the frame has to be made in one place.
inline Grid TitleFrameWithKeyHelp() {
  Grid grid = Parse(TitleFramePicture);
  // The text is 73 characters with its eight leading blanks, so it fills columns 1 to 73; 74 to 80
  // keep the blanks of the plain picture. Black on cyan is the colour that row 25 already has
  // there, so the bar stays one colour across.
  Put(grid, 1, 25, "        Use Arrow Keys To Scroll, <SPACE> To Mark/UnMark, <Esc> to Finish", {0, 3});
  return grid;
}

// The about screen in exit mode: as in start mode, without the prompt.
inline Grid ExitScreen() {
  // Parsed afresh at each call, so the blanking below does not reach the start-mode picture.
  Grid grid = Parse(AboutScreenPicture);
  // The prompt has 27 characters, from column 26 to column 52, and the picture gives it a blue
  // background. Writing blanks in white on black removes both text and background; the rest of row
  // 24 has those colours already.
  Put(grid, 26, 24, std::string(27, ' '), {15, 0});
  return grid;
}

}  // namespace picture
