// The console model: an 80 x 25 grid of code page 437 cells with a window, a cursor and colours.
// Every screen operation works on this grid; a backend only shows it and supplies keys.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_wait.h"

struct IoState;

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Fg = 7;  // 0-15
  std::uint8_t Bg = 0;  // 0-7
  bool Blink = false;
  bool operator==(const Cell&) const = default;
};

struct Grid {
  std::array<Cell, ScreenColumns * ScreenRows> Cells{};
  // Screen coordinates, 1-based.
  Cell& At(int column, int row) { return Cells[(row - 1) * ScreenColumns + (column - 1)]; }
  const Cell& At(int column, int row) const { return Cells[(row - 1) * ScreenColumns + (column - 1)]; }
  bool operator==(const Grid&) const = default;
};

// One key press: a character code, or Code 0 with the PC scan code of a key without a character.
struct Key {
  std::uint8_t Code = 0;
  std::uint8_t Scan = 0;
  bool operator==(const Key&) const = default;
};

namespace ScanCode {
constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PageDown = 81,
                       Insert = 82, Delete = 83, F1 = 59, F10 = 68, F11 = 133, F12 = 134;
}

// What shows the grid and supplies keys: the terminal, or a script in tests.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Bring the display up to date with the grid; the cursor is in screen coordinates.
  virtual void Present(const Grid& grid, int cursorColumn, int cursorRow) = 0;
  // Waits for a key. Returns nothing when the break key was pressed instead.
  virtual std::optional<Key> WaitKey() = 0;
  // True once after the break key (Ctrl-C, SIGINT); the flag is then cleared.
  virtual bool TakeBreak() = 0;
  virtual void DiscardKeys() = 0;
  virtual void Beep() = 0;
  virtual void StartTone(unsigned hertz) = 0;
  virtual void StopTone() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
  // Standard output and the screen are one device: text for it goes through the grid.
  virtual bool StandardOutputIsScreen() const = 0;
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Waits for fd as HostWaiter::WaitReady does, watching the keys and signals meanwhile; returns
  // 0 at once when the break key is pending. Throws ProgramExit for an ending signal.
  virtual short WaitReady(int fd, short events, std::chrono::milliseconds timeout) = 0;
};

// Also the waiter of the program's host calls: a blocked write or read still answers Ctrl-C and
// the ending signals, with the screen up to date while it waits.
class Console final : public HostWaiter {
 public:
  Console(ConsoleBackend& backend, IoState& io);

  // The operations, in window-relative coordinates where the program gives positions.
  void SetWindow(int left, int top, int right, int bottom);
  void ClearWindow();
  void MoveCursor(int column, int row);
  int CursorRow() const { return CursorY - WindowTop + 1; }
  int CursorColumn() const { return CursorX - WindowLeft + 1; }
  void SetForeground(int colour);
  void SetBackground(int colour);
  void WriteText(std::string_view text);
  void WriteChar(std::uint8_t code);
  // Like WriteText, but every code is put as its glyph, 7, 8, 10 and 13 included: for text from
  // the host (file names), which must never move the cursor or beep.
  void WriteGlyphs(std::string_view codes);
  // Decimal, no leading blanks or zeros; fields of a width are the reports' number layouts.
  void WriteNumber(std::int64_t value);
  std::uint8_t ReadKeyCode();
  std::string ReadInputLine(std::size_t maxLength);
  void StartTone(unsigned hertz);
  void StopTone();
  void WaitMs(unsigned milliseconds);

  // Screen-coordinate rectangle scroll by one line: direction 0 up, 1 down (the text-window toolkit's).
  void ScrollRegion(int direction, int left, int top, int right, int bottom);

  // A line on standard output at the cursor (the run-time error report); ignores PendingIoError.
  void WriteStandardOutputLine(std::string_view text);
  // Shows the grid now: before work that may take long, so that what it drew is seen meanwhile,
  // and at the ends of the program.
  void Present();

  void CheckStop() override { CheckBreak(); }
  short WaitReady(int fd, short events, std::chrono::milliseconds timeout) override;

  const Grid& Screen() const { return Cells; }
  IoState& Io() { return IoErrors; }
  int WindowLeftEdge() const { return WindowLeft; }
  int WindowTopEdge() const { return WindowTop; }
  int WindowRightEdge() const { return WindowRight; }
  int WindowBottomEdge() const { return WindowBottom; }
  std::uint8_t Foreground() const { return Fg; }
  std::uint8_t Background() const { return Bg; }
  bool BlinkOn() const { return Blink; }
  // Screen coordinates of the cursor.
  int CursorScreenColumn() const { return CursorX; }
  int CursorScreenRow() const { return CursorY; }

 private:
  void CheckBreak();
  void PutRaw(std::uint8_t code);  // one character by the write rules, no checks
  void PutGlyph(std::uint8_t code);
  void LineFeed();
  std::optional<Key> NextKey();

  ConsoleBackend& Backend;
  IoState& IoErrors;
  Grid Cells;
  int WindowLeft = 1, WindowTop = 1, WindowRight = ScreenColumns, WindowBottom = ScreenRows;
  int CursorX = 1, CursorY = 1;
  std::uint8_t Fg = 7, Bg = 0;
  bool Blink = false;
  std::optional<std::uint8_t> PendingScan;
  // Line-entry buffer; kept between entries so codes 4 and 6 can bring characters back.
  std::array<std::uint8_t, 128> LineBuffer{};
};
