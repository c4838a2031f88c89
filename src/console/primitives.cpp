// FullScreen, SetColors, DrawFrame, ShadowPanel and ClearPromptRows.
#include "console/primitives.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/run_time_error.h"
#include "platform/io_state.h"

namespace {
// Coordinates reach the console as their low eight bits.
int Low8(int value) { return static_cast<std::uint8_t>(value); }

struct FrameChars {
  std::uint8_t TopLeft, TopRight, BottomRight, BottomLeft, Horizontal, Vertical;
};

// Codes are code page 437 glyphs: 1 is a single line, 2 a double line, 3 solid blocks and 4 light
// shading.
FrameChars CharsForStyle(int style) {
  switch (style) {
    case 1: return {218, 191, 217, 192, 196, 179};
    case 2: return {201, 187, 188, 200, 205, 186};
    case 3: return {219, 219, 219, 219, 219, 219};
    case 4: return {176, 176, 176, 176, 176, 176};
    default: return {'+', '+', '+', '+', '-', '|'};  // never passed by the program
  }
}
}  // namespace

void FullScreen(Console& console) { console.SetWindow(1, 1, ScreenColumns, ScreenRows); }

void SetColors(Console& console, int background, int foreground) {
  console.SetBackground(Low8(background));
  console.SetForeground(Low8(foreground));
}

// Goes clockwise from the top left in window-relative coordinates, over the background already
// set; the frame's foreground stays in force afterwards.
void DrawFrame(Console& console, int x1, int y1, int x2, int y2, int style, int color,
               const std::source_location& where) {
  console.SetForeground(Low8(color));
  const FrameChars chars = CharsForStyle(style);
  const auto put = [&](int x, int y, std::uint8_t code) {
    console.MoveCursor(Low8(x), Low8(y));
    console.WriteChar(code);
    // Checked after each character, so a pending error stops the drawing at that cell and is
    // reported at the caller's place.
    if (const int error = console.Io().PendingIoError; error != 0) StopWithRunTimeError(console, error, where);
  };
  put(x1, y1, chars.TopLeft);
  // The sides leave out the corners: x1 = 5, x2 = 8 fills 6 and 7, and adjacent corners give an
  // empty loop.
  for (int x = x1 + 1; x <= x2 - 1; ++x) put(x, y1, chars.Horizontal);
  put(x2, y1, chars.TopRight);
  for (int y = y1 + 1; y <= y2 - 1; ++y) put(x2, y, chars.Vertical);
  put(x2, y2, chars.BottomRight);
  for (int x = x2 - 1; x >= x1 + 1; --x) put(x, y2, chars.Horizontal);
  put(x1, y2, chars.BottomLeft);
  for (int y = y2 - 1; y >= y1 + 1; --y) put(x1, y, chars.Vertical);
}

// Leaves the window on the panel and its background colour set, so later text is relative to the
// panel.
void ShadowPanel(Console& console, int x1, int y1, int x2, int y2, int panelColor, int shadowColor) {
  console.SetWindow(Low8(x1), Low8(y1), Low8(x2), Low8(y2));
  console.SetBackground(Low8(shadowColor));
  console.ClearWindow();
  // Covers most of the shadow, so it must come second: for 10,5 to 40,15 the panel is 7,3 to
  // 37,14, leaving columns 38-40 and row 15 as shadow.
  console.SetWindow(Low8(x1 - 3), Low8(y1 - 2), Low8(x2 - 3), Low8(y2 - 1));
  console.SetBackground(Low8(panelColor));
  console.ClearWindow();
}

// Both colours stay at 1 afterwards, so text written next needs a new foreground to be visible.
void ClearPromptRows(Console& console) {
  SetColors(console, 1, 1);
  const std::string blanks(61, ' ');
  for (int row = 18; row <= 23; ++row) {
    console.MoveCursor(19, row);
    console.WriteText(blanks);
  }
}
