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
  // How long an Esc waits for a following byte before it counts as the Esc key: long enough that
  // a sequence split by a slow link still arrives whole. The same quiet time also abandons any
  // other unfinished sequence, so a broken one never swallows keys typed later by hand.
  static constexpr std::chrono::milliseconds EscWait{100};

  void Feed(std::string_view bytes);
  // No byte arrived for this long since the last Feed: a pending lone Esc is decided.
  void Idle(std::chrono::milliseconds quiet);
  // True while the bytes so far may still be the start of a longer sequence.
  bool Undecided() const { return State != Mode::Ground; }
  std::optional<DecodedInput> Take();
  void Clear();

  // A scan code that some terminal input gives (the keys without a character).
  static bool IsKnownScan(std::uint8_t scan);

 private:
  enum class Mode { Ground, Escape, Csi, Ss3, LinuxFunction, String, StringEscape, Utf8 };
  void Step(std::uint8_t byte);
  void Ground(std::uint8_t byte);
  // The byte after an Esc that starts no sequence: the key pressed with Alt.
  void AltKey(std::uint8_t byte);
  // A C0 control inside a sequence.
  void ControlInSequence(std::uint8_t byte);
  void FinishCsi(std::uint8_t final);
  void FinishSs3(std::uint8_t final);
  void Emit(Key key) { Ready.push_back(DecodedInput{key, false}); }
  void EmitScan(std::uint8_t scan) { Emit(Key{0, scan}); }
  void Reset() { State = Mode::Ground, AltPrefix = false; }
  void Introduce(Mode mode, std::uint8_t byte);

  Mode State = Mode::Ground;
  // Esc Esc: the first may be Alt for the key whose sequence follows.
  bool AltPrefix = false;
  // The sequence was just introduced and nothing followed yet; `Introducer` is its byte.
  bool Fresh = false;
  std::uint8_t Introducer = 0;
  // Parameter bytes of the sequence being read; a longer run is junk and only skipped.
  static constexpr std::size_t MaxParameters = 16;
  char Parameters[MaxParameters] = {};
  std::size_t ParameterCount = 0;
  bool Overlong = false;
  bool Intermediates = false;
  // UTF-8 in progress; `DropCharacter` when it was typed with Alt, which gives it no code.
  char32_t CodePoint = 0;
  int Continuations = 0;
  bool DropCharacter = false;
  std::uint8_t Lower = 0x80, Upper = 0xBF;  // range of the next continuation byte
  std::deque<DecodedInput> Ready;
};
