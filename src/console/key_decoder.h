// Turns terminal input bytes into key codes. Fed bytes and elapsed time; never reads by itself.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

struct DecodedInput {
  Key K;
  bool Break = false;  // Ctrl-C
  bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
 public:
  // How long a lone Esc waits for a following byte before it counts as the Esc key.
  static constexpr std::chrono::milliseconds EscWait{40};

  void Feed(std::string_view bytes);
  // No byte arrived for this long since the last Feed: a pending lone Esc is decided.
  void Idle(std::chrono::milliseconds quiet);
  // True while the bytes so far may still be the start of a longer sequence.
  bool Undecided() const;
  std::optional<DecodedInput> Take();
  void Clear();

 private:
  void Decode(bool final);
  std::string Pending;
  std::deque<DecodedInput> Ready;
};
