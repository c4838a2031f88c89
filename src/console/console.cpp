// The console operations on the grid, by the rules of the original text console.
#include "console/console.h"

#include <algorithm>

#include "platform/io_state.h"
#include "platform/program_exit.h"

namespace {
// ReadInputLine stores 13 and 10 after the text, so LineBuffer needs room for two more than this,
// 128 in all.
constexpr std::size_t LineCapacity = 126;
}

// io keeps a pointer to this console, so the console must outlive any use of io.Waiter.
Console::Console(ConsoleBackend& backend, IoState& io) : Backend(backend), IoErrors(io) { io.Waiter = this; }

// Only the low byte of each argument counts, so 257 means 1. A rectangle that is empty or leaves
// the screen changes nothing; a good one also sends the cursor to its top left corner.
void Console::SetWindow(int left, int top, int right, int bottom) {
  left &= 0xFF, top &= 0xFF, right &= 0xFF, bottom &= 0xFF;
  if (left < 1 || left > right || right > ScreenColumns || top < 1 || top > bottom || bottom > ScreenRows) {
    return;
  }
  WindowLeft = left, WindowTop = top, WindowRight = right, WindowBottom = bottom;
  CursorX = left, CursorY = top;
}

void Console::ClearWindow() {
  const Cell blank{' ', Fg, Bg, Blink};
  for (int row = WindowTop; row <= WindowBottom; ++row) {
    std::fill_n(&Cells.At(WindowLeft, row), WindowRight - WindowLeft + 1, blank);
  }
  CursorX = WindowLeft, CursorY = WindowTop;
}

// Column and row count from 1 inside the window: with WindowLeft 10, column 3 is screen column 12.
// A place outside the window is ignored, not clamped.
void Console::MoveCursor(int column, int row) {
  column &= 0xFF, row &= 0xFF;
  const int x = WindowLeft + column - 1, y = WindowTop + row - 1;
  if (column < 1 || row < 1 || x > WindowRight || y > WindowBottom) return;
  CursorX = x, CursorY = y;
}

// The low four bits are the colour, and any value from 16 up also blinks: 31 is colour 15,
// blinking.
void Console::SetForeground(int colour) {
  colour &= 0xFF;
  Fg = static_cast<std::uint8_t>(colour & 15);
  Blink = colour >= 16;
}

void Console::SetBackground(int colour) { Bg = static_cast<std::uint8_t>(colour & 7); }

// Leaves by exception, so any method that calls this may not return. The text goes through PutRaw
// because WriteText would check for a break again and drop the text while an I/O error is pending.
// It is presented before the throw so that it reaches the screen.
void Console::CheckBreak() {
  if (!Backend.TakeBreak()) return;
  Backend.DiscardKeys();
  for (std::uint8_t code : std::string_view("^C\r\n")) PutRaw(code);
  Backend.Present(Cells, CursorX, CursorY);
  throw ProgramExit{255};
}

// Keeps the column; only code 13 goes back to the left edge. On the last row the window scrolls
// instead, copying from the top down so that each row is read before it is overwritten.
void Console::LineFeed() {
  if (CursorY < WindowBottom) {
    ++CursorY;
    return;
  }
  const int width = WindowRight - WindowLeft + 1;
  for (int row = WindowTop; row < WindowBottom; ++row) {
    std::copy_n(&Cells.At(WindowLeft, row + 1), width, &Cells.At(WindowLeft, row));
  }
  std::fill_n(&Cells.At(WindowLeft, WindowBottom), width, Cell{' ', Fg, Bg, Blink});
}

void Console::PutRaw(std::uint8_t code) {
  switch (code) {
    case 13: CursorX = WindowLeft; return;
    case 10: LineFeed(); return;
    // Moves without erasing and stops at the window's left edge.
    case 8:
      if (CursorX > WindowLeft) --CursorX;
      return;
    case 7: Backend.Beep(); return;
    default: PutGlyph(code);
  }
}

// The wrap comes at once, not with the next character, so filling the bottom right cell scrolls
// the window.
void Console::PutGlyph(std::uint8_t code) {
  Cells.At(CursorX, CursorY) = Cell{code, Fg, Bg, Blink};
  if (++CursorX > WindowRight) {
    CursorX = WindowLeft;
    LineFeed();
  }
}

// The break check comes first, so a break still works while a pending I/O error makes the text
// vanish.
void Console::WriteText(std::string_view text) {
  CheckBreak();
  if (IoErrors.PendingIoError != 0) return;
  for (char c : text) PutRaw(static_cast<std::uint8_t>(c));
}

// Unlike WriteText, codes 7, 8, 10 and 13 are drawn as glyphs here.
void Console::WriteGlyphs(std::string_view codes) {
  CheckBreak();
  if (IoErrors.PendingIoError != 0) return;
  for (char c : codes) PutGlyph(static_cast<std::uint8_t>(c));
}

void Console::WriteChar(std::uint8_t code) {
  const char c = static_cast<char>(code);
  WriteText(std::string_view(&c, 1));
}

void Console::WriteNumber(std::int64_t value) { WriteText(std::to_string(value)); }

// Presents first, so that everything written so far is visible while waiting. The wait can end
// without a key, so callers loop.
std::optional<Key> Console::NextKey() {
  Backend.Present(Cells, CursorX, CursorY);
  return Backend.WaitKey();
}

std::uint8_t Console::ReadKeyCode() {
  CheckBreak();
  // A key without a character takes two calls: the first returns 0, this one its scan code,
  // without waiting.
  if (PendingScan) {
    const std::uint8_t scan = *PendingScan;
    PendingScan.reset();
    return scan;
  }
  for (;;) {
    const std::optional<Key> key = NextKey();
    if (!key) {
      CheckBreak();
      continue;
    }
    if (key->Code == 0) PendingScan = key->Scan;
    return key->Code;
  }
}

// Edits in LineBuffer, which keeps its bytes between calls. A scan code left from ReadKeyCode is
// dropped, and a pending I/O error gives an empty line without waiting.
std::string Console::ReadInputLine(std::size_t maxLength) {
  PendingScan.reset();
  if (IoErrors.PendingIoError != 0) return {};
  std::size_t length = 0;
  const auto echo = [this](std::string_view s) { WriteText(s); };
  const auto rubOut = [&] {
    --length;
    echo("\b \b");
  };
  // Rubbing out only lowers length, so the bytes are still there to bring back: after ABC and two
  // rub-outs, code 4 returns B, and code 6 returns B and C. The 13 stored at the end of an earlier
  // line stops it.
  const auto reenter = [&] {
    if (length >= LineCapacity || LineBuffer[length] < 32) return false;
    WriteChar(LineBuffer[length++]);
    return true;
  };
  for (;;) {
    CheckBreak();
    const std::optional<Key> key = NextKey();
    if (!key) continue;
    const std::uint8_t code = key->Code;
    if (code == 0) continue;  // a key without a character: its scan code is dropped
    if (code == 13) break;
    if (code >= 32) {
      // Once the line is full, further characters are dropped without echo.
      if (length < LineCapacity) {
        LineBuffer[length++] = code;
        WriteChar(code);
      }
    } else if (code == 8 || code == 19) {
      if (length > 0) rubOut();
    } else if (code == 27 || code == 1) {
      while (length > 0) rubOut();
    } else if (code == 4) {
      reenter();
    } else if (code == 6) {
      while (reenter()) {
      }
    }
  }
  LineBuffer[length] = 13;
  LineBuffer[length + 1] = 10;
  echo("\r\n");
  // maxLength cuts only the result; the buffer keeps the whole line for later recall.
  return std::string(reinterpret_cast<const char*>(LineBuffer.data()), std::min(length, maxLength));
}

void Console::StartTone(unsigned hertz) {
  hertz &= 0xFFFF;
  // At 18 and below the call does nothing, and a tone already sounding goes on.
  if (hertz > 18) Backend.StartTone(hertz);
}

void Console::StopTone() { Backend.StopTone(); }

void Console::WaitMs(unsigned milliseconds) {
  Backend.Present(Cells, CursorX, CursorY);
  Backend.Sleep(std::chrono::milliseconds(milliseconds & 0xFFFF));
}

// Takes screen coordinates, whatever the window, and leaves the cursor alone. Direction 0 moves
// the lines up, any other value down.
void Console::ScrollRegion(int direction, int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > ScreenColumns || top < 1 || top > bottom || bottom > ScreenRows) {
    return;
  }
  const int width = right - left + 1;
  if (direction == 0) {
    for (int row = top; row < bottom; ++row) std::copy_n(&Cells.At(left, row + 1), width, &Cells.At(left, row));
  } else {
    // Runs from the bottom up, so that each row is read before it is overwritten.
    for (int row = bottom; row > top; --row) std::copy_n(&Cells.At(left, row - 1), width, &Cells.At(left, row));
  }
  // The freed line keeps its colours and loses its characters.
  Cell* freed = &Cells.At(left, direction == 0 ? bottom : top);
  for (int i = 0; i < width; ++i) freed[i].Char = ' ';
}

void Console::WriteStandardOutputLine(std::string_view text) {
  if (Backend.StandardOutputIsScreen()) {
    // Standard output knows no window: the line runs on across the screen and its line end goes
    // to column 1, so whatever follows on the terminal starts on a line of its own.
    WindowLeft = 1, WindowTop = 1, WindowRight = ScreenColumns, WindowBottom = ScreenRows;
    // PutRaw skips the checks in WriteText, so the line appears even with an I/O error pending.
    // The full-screen window stays set afterwards.
    for (char c : text) PutRaw(static_cast<std::uint8_t>(c));
    PutRaw(13);
    PutRaw(10);
    Backend.Present(Cells, CursorX, CursorY);
  } else {
    std::string line(text);
    line += "\r\n";
    Backend.WriteStandardOutput(line);
  }
}

void Console::Present() { Backend.Present(Cells, CursorX, CursorY); }

// Checks on both sides of the wait, so a break that arrives during it ends the program before the
// caller acts on the result.
short Console::WaitReady(int fd, short events, std::chrono::milliseconds timeout) {
  CheckBreak();
  Backend.Present(Cells, CursorX, CursorY);
  const short ready = Backend.WaitReady(fd, events, timeout);
  CheckBreak();
  return ready;
}
