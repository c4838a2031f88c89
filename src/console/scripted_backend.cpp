// The scripted test backend and the screen dump that failing screen tests print.
#include "console/scripted_backend.h"

#include <poll.h>

#include "codepage/cp437.h"
#include "console/key_decoder.h"

void ScriptedBackend::Type(std::string_view text) {
  for (char c : text) PressCode(static_cast<std::uint8_t>(c));
}

void ScriptedBackend::Press(Key key) { Script.push_back(Step{key, false}); }

void ScriptedBackend::PressBreak() { Script.push_back(Step{{}, true}); }

// Each call has its own decoder, so an escape sequence must arrive whole in one call; its start is
// not carried over to the next.
void ScriptedBackend::PushBytes(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.Idle(KeyDecoder::EscWait);
  while (const std::optional<DecodedInput> in = decoder.Take()) Script.push_back(Step{in->K, in->Break});
}

void ScriptedBackend::Present(const Grid&, int, int) { ++Presents; }

short ScriptedBackend::WaitReady(int fd, short events, std::chrono::milliseconds timeout) {
  if (BreakFlag || (!Script.empty() && Script.front().Break)) return 0;  // Console takes it next
  pollfd watched{fd, events, 0};
  // A timeout and a failed poll, an interrupted one included, both come back as 0; a negative
  // timeout waits without limit.
  return ::poll(&watched, 1, static_cast<int>(timeout.count())) > 0 ? watched.revents : 0;
}

std::optional<Key> ScriptedBackend::WaitKey() {
  if (Script.empty()) throw ScriptExhausted();
  const Step step = Script.front();
  Script.pop_front();
  if (step.Break) {
    // The flag stays up after the empty return, so the next TakeBreak reports this same break.
    BreakFlag = true;
    return std::nullopt;
  }
  return step.K;
}

bool ScriptedBackend::TakeBreak() {
  // A scripted break counts only once it reaches the front: keys queued before it must be taken
  // first. With the flag already up the script is left alone, so two breaks in a row take two
  // calls to report.
  if (!BreakFlag && !Script.empty() && Script.front().Break) {
    Script.pop_front();
    BreakFlag = true;
  }
  const bool was = BreakFlag;
  BreakFlag = false;
  return was;
}

std::string DumpScreen(const Grid& grid) {
  std::string out;
  for (int row = 1; row <= ScreenRows; ++row) {
    if (row < 10) out += ' ';
    out += std::to_string(row);
    out += " |";
    for (int column = 1; column <= ScreenColumns; ++column) out += Cp437GlyphUtf8(grid.At(column, row).Char);
    out += "|\n";
  }
  for (int row = 1; row <= ScreenRows; ++row) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about chains of additions.
    out += "row ";
    out += std::to_string(row);
    out += ':';
    int start = 1;
    // Runs one past the last column to close the final run; the bound is tested first, so that
    // column is never read. With columns 1 to 10 in 7/0 and the rest blinking 15/1, column 11
    // writes " 1-10 7/0" and column 81 writes " 11-80 15/1*".
    for (int column = 2; column <= ScreenColumns + 1; ++column) {
      if (column <= ScreenColumns && grid.At(column, row).Fg == grid.At(start, row).Fg &&
          grid.At(column, row).Bg == grid.At(start, row).Bg &&
          grid.At(column, row).Blink == grid.At(start, row).Blink) {
        continue;
      }
      const Cell& c = grid.At(start, row);
      for (const std::string& piece :
           {std::string(" "), std::to_string(start), std::string("-"), std::to_string(column - 1), std::string(" "),
            std::to_string(c.Fg), std::string("/"), std::to_string(c.Bg), std::string(c.Blink ? "*" : "")}) {
        out += piece;
      }
      start = column;
    }
    out += "\n";
  }
  return out;
}

// Codes stay single bytes, not UTF-8 as in DumpScreen; a length of zero or less gives an empty
// string.
std::string CellCodes(const Grid& grid, int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(grid.At(column + i, row).Char);
  return out;
}
