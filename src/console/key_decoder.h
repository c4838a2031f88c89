// Turns terminal input bytes into key codes. Fed bytes and elapsed time; never reads by itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/console.h"

struct DecodedInput {
  Key K;
  bool Break = false;  // Ctrl-C
  bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
 public:
  // How long a lone Esc waits for a following byte before it counts as the Esc key. The same
  // quiet time also abandons any other unfinished sequence, so a broken one never swallows keys
  // typed later by hand.
  static constexpr std::chrono::milliseconds EscWait{40};

  void Feed(std::string_view bytes);
  // No byte arrived for this long since the last Feed: a pending lone Esc is decided.
  void Idle(std::chrono::milliseconds quiet);
  // True while the bytes so far may still be the start of a longer sequence.
  bool Undecided() const { return State != Mode::Ground; }
  std::optional<DecodedInput> Take();
  void Clear();

  // A scan code that some terminal sequence gives (the keys without a character).
  static bool IsKnownScan(std::uint8_t scan);

 private:
  enum class Mode { Ground, Escape, Csi, Ss3, LinuxFunction, String, StringEscape, Utf8 };
  void Step(std::uint8_t byte);
  void Ground(std::uint8_t byte);
  // A C0 control inside a sequence.
  void ControlInSequence(std::uint8_t byte);
  void FinishCsi(std::uint8_t final);
  void FinishSs3(std::uint8_t final);
  void Emit(Key key) { Ready.push_back(DecodedInput{key, false}); }
  void EmitScan(std::uint8_t scan) { Emit(Key{0, scan}); }
  void Reset() { State = Mode::Ground; }

  Mode State = Mode::Ground;
  // Parameter bytes of the sequence being read; a longer run is junk and only skipped.
  static constexpr std::size_t MaxParameters = 16;
  char Parameters[MaxParameters] = {};
  std::size_t ParameterCount = 0;
  bool Overlong = false;
  bool Intermediates = false;
  // UTF-8 in progress.
  char32_t CodePoint = 0;
  int Continuations = 0;
  std::uint8_t Lower = 0x80, Upper = 0xBF;  // range of the next continuation byte
  std::deque<DecodedInput> Ready;
};
