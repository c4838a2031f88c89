// A backend for tests: keys come from a script, output is recorded, the grid can be dumped.
#pragma once

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

// Thrown when the program waits for a key that the script does not have: a test never hangs.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedBackend : public ConsoleBackend {
 public:
  // Character keys, one per byte.
  void Type(std::string_view text);
  void Press(Key key);
  void PressCode(std::uint8_t code) { Press(Key{code, 0}); }
  void PressScan(std::uint8_t scan) { Press(Key{0, scan}); }
  // The break key, delivered in place of the next key.
  void PressBreak();
  // Raw terminal input, decoded as the terminal backend decodes it; a pause follows the bytes,
  // so a lone Esc at their end counts as the Esc key.
  void PushBytes(std::string_view bytes);
  std::size_t KeysLeft() const { return Script.size(); }

  void Present(const Grid& grid, int cursorColumn, int cursorRow) override;
  std::optional<Key> WaitKey() override;
  bool TakeBreak() override;
  void DiscardKeys() override { Script.clear(); }
  void Beep() override { ++Beeps; }
  void StartTone(unsigned hertz) override {
    Tones.push_back(hertz);
    ToneOn = true;
  }
  void StopTone() override { ToneOn = false; }
  void Sleep(std::chrono::milliseconds duration) override { Sleeps.push_back(duration); }
  bool StandardOutputIsScreen() const override { return StdoutIsScreen; }
  void WriteStandardOutput(std::string_view bytes) override { StandardOutput.append(bytes); }
  // A plain poll of fd; a break in the script is taken instead, at once.
  short WaitReady(int fd, short events, std::chrono::milliseconds timeout) override;

  bool StdoutIsScreen = false;
  std::string StandardOutput;
  int Beeps = 0;
  std::vector<unsigned> Tones;
  bool ToneOn = false;
  std::vector<std::chrono::milliseconds> Sleeps;
  int Presents = 0;
  bool BreakFlag = false;

 private:
  struct Step {
    Key K;
    bool Break = false;
  };
  std::deque<Step> Script;
};

// The grid as text: 25 lines of UTF-8 glyphs, then each row's colour runs ("cols fg/bg[*blink]").
std::string DumpScreen(const Grid& grid);
// The raw codes of a run of cells, screen coordinates.
std::string CellCodes(const Grid& grid, int column, int row, int length);
