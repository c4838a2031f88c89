// Terminal input to key codes: control bytes, CSI and SS3 sequences of xterm-like terminals, tmux
// and the Linux console, and UTF-8 text mapped to code page 437.
#include "console/key_decoder.h"

#include <algorithm>
#include <array>

#include "codepage/cp437.h"

namespace {
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint8_t Bel = 0x07;
constexpr std::uint8_t Can = 0x18;
constexpr std::uint8_t Sub = 0x1A;
constexpr std::uint8_t Del = 0x7F;

// "ESC [ n ~" keys by their number n.
struct TildeKey {
  int Number;
  std::uint8_t Scan;
};
// clang-format off
constexpr std::array<TildeKey, 20> TildeKeys{{
    {1, ScanCode::Home},   {2, ScanCode::Insert},    {3, ScanCode::Delete}, {4, ScanCode::End},
    {5, ScanCode::PageUp}, {6, ScanCode::PageDown},  {7, ScanCode::Home},   {8, ScanCode::End},
    {11, 59},              {12, 60},                 {13, 61},              {14, 62},
    {15, 63},              {17, 64},                 {18, 65},              {19, 66},
    {20, 67},              {21, ScanCode::F10},      {23, ScanCode::F11},   {24, ScanCode::F12},
}};
// clang-format on

// Final letters shared by the CSI and SS3 forms.
std::uint8_t LetterScan(std::uint8_t final) {
  switch (final) {
    case 'A': return ScanCode::Up;
    case 'B': return ScanCode::Down;
    case 'C': return ScanCode::Right;
    case 'D': return ScanCode::Left;
    case 'H': return ScanCode::Home;
    case 'F': return ScanCode::End;
    case 'P': return ScanCode::F1;
    case 'Q': return ScanCode::F1 + 1;
    case 'R': return ScanCode::F1 + 2;
    case 'S': return ScanCode::F1 + 3;
    default: return 0;
  }
}

// The keypad in application mode ("ESC O p" is 0 ...): the characters its keys carry.
std::uint8_t KeypadCharacter(std::uint8_t final) {
  if (final == 'M') return 13;
  if (final == 'X') return '=';
  if (final >= 'j' && final <= 'y') return static_cast<std::uint8_t>("*+,-./0123456789"[final - 'j']);
  return 0;
}

// Parameters "n" or "n;m" (m a modifier, which only changes the key's meaning in other programs).
// Gives n (0 when left out), or -1 for any other shape.
int KeyNumber(std::string_view parameters) {
  int number = 0;
  int fields = 1;
  bool digit = false;
  for (char c : parameters) {
    if (c == ';') {
      if (++fields > 2) return -1;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      if (fields == 1) number = std::min(number * 10 + (c - '0'), 1000);
      digit = true;
    } else {
      return -1;  // private markers and sub-parameters belong to reports, not keys
    }
  }
  if (fields == 2 && !digit) return -1;
  return number;
}
}  // namespace

bool KeyDecoder::IsKnownScan(std::uint8_t scan) {
  return (scan >= ScanCode::F1 && scan <= ScanCode::F10) || scan == ScanCode::F11 || scan == ScanCode::F12 ||
         scan == ScanCode::Home || scan == ScanCode::Up || scan == ScanCode::PageUp || scan == ScanCode::Left ||
         scan == ScanCode::Right || scan == ScanCode::End || scan == ScanCode::Down || scan == ScanCode::PageDown ||
         scan == ScanCode::Insert || scan == ScanCode::Delete;
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Step(static_cast<std::uint8_t>(c));
}

void KeyDecoder::Idle(std::chrono::milliseconds quiet) {
  if (quiet < EscWait) return;
  if (State == Mode::Escape) Emit(Key{27, 0});
  Reset();
}

std::optional<DecodedInput> KeyDecoder::Take() {
  if (Ready.empty()) return std::nullopt;
  const DecodedInput next = Ready.front();
  Ready.pop_front();
  return next;
}

void KeyDecoder::Clear() {
  Ready.clear();
  Reset();
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte >= 0x20 && byte < Del) {
    Emit(Key{byte, 0});
    return;
  }
  switch (byte) {
    case Esc: State = Mode::Escape; return;
    case CtrlC: Ready.push_back(DecodedInput{{}, true}); return;
    case '\r':
    case '\n': Emit(Key{13, 0}); return;
    case Del:
    case '\b': Emit(Key{8, 0}); return;
    case 0: return;  // Ctrl-Space: no code of its own here
    default: break;
  }
  if (byte < 0x20) {
    Emit(Key{byte, 0});  // Ctrl-letters keep their codes: line entry uses 1, 4, 6 and 19
    return;
  }
  // UTF-8: the lead byte fixes the length and the range of the first continuation byte, which
  // keeps out overlong forms, surrogates and code points past U+10FFFF.
  Lower = 0x80, Upper = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    Continuations = 1, CodePoint = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    Continuations = 2, CodePoint = byte & 0x0F;
    if (byte == 0xE0) Lower = 0xA0;
    if (byte == 0xED) Upper = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    Continuations = 3, CodePoint = byte & 0x07;
    if (byte == 0xF0) Lower = 0x90;
    if (byte == 0xF4) Upper = 0x8F;
  } else {
    return;  // not a lead byte: dropped
  }
  State = Mode::Utf8;
}

void KeyDecoder::ControlInSequence(std::uint8_t byte) {
  switch (byte) {
    case Esc:
      State = Mode::Escape;  // a new sequence begins; the broken one is dropped
      return;
    case Can:
    case Sub: Reset(); return;
    default: {
      // Executed as the terminal would, in the middle of the sequence, which goes on.
      const Mode keep = State;
      Ground(byte);
      State = keep;
      return;
    }
  }
}

void KeyDecoder::Step(std::uint8_t byte) {
  switch (State) {
    case Mode::Ground: Ground(byte); return;

    case Mode::Escape:
      if (byte == '[' || byte == 'O') {
        State = byte == '[' ? Mode::Csi : Mode::Ss3;
        ParameterCount = 0, Overlong = false, Intermediates = false;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        State = Mode::String;  // OSC, DCS, SOS, PM, APC: skipped up to BEL or ST
      } else if (byte == Esc) {
        Emit(Key{27, 0});  // Esc pressed twice: the first one stands alone
      } else if (byte >= 0x20 && byte < Del) {
        Reset();  // Alt and a character: no code of its own
      } else {
        Emit(Key{27, 0});
        Reset();
        Ground(byte);
      }
      return;

    case Mode::Csi:
    case Mode::Ss3:
      if (byte < 0x20) {
        ControlInSequence(byte);
      } else if (byte == Del) {
        // ignored inside sequences, as terminals do
      } else if (byte >= 0x80) {
        Reset();
        Ground(byte);
      } else if (State == Mode::Csi && byte == '[' && ParameterCount == 0 && !Intermediates) {
        State = Mode::LinuxFunction;
      } else if (byte >= 0x30 && byte <= 0x3F) {
        if (Intermediates || ParameterCount == MaxParameters) {
          Overlong = true;
        } else {
          Parameters[ParameterCount++] = static_cast<char>(byte);
        }
      } else if (byte < 0x30) {
        Intermediates = true;
      } else if (State == Mode::Csi) {
        FinishCsi(byte);
      } else {
        FinishSs3(byte);
      }
      return;

    case Mode::LinuxFunction:
      if (byte < 0x20) {
        ControlInSequence(byte);
      } else if (byte >= 0x80) {
        Reset();
        Ground(byte);
      } else if (byte != Del) {
        if (byte >= 'A' && byte <= 'E') EmitScan(static_cast<std::uint8_t>(ScanCode::F1 + (byte - 'A')));
        Reset();
      }
      return;

    case Mode::String:
      if (byte == Bel || byte == Can || byte == Sub) {
        Reset();
      } else if (byte == Esc) {
        State = Mode::StringEscape;
      } else if (byte == CtrlC) {
        Reset();
        Ground(byte);
      }
      return;

    case Mode::StringEscape:
      State = Mode::Escape;
      if (byte != '\\')
        Step(byte);  // ST ends the string; anything else begins a new sequence
      else
        Reset();
      return;

    case Mode::Utf8:
      if (byte < Lower || byte > Upper) {
        Reset();  // the character is cut short: dropped, and this byte counts on its own
        Ground(byte);
        return;
      }
      CodePoint = (CodePoint << 6) | (byte & 0x3F);
      Lower = 0x80, Upper = 0xBF;
      if (--Continuations > 0) return;
      Reset();
      // Characters that would read as control codes are dropped with those that have no glyph.
      if (const std::optional<std::uint8_t> code = UnicodeToCp437(CodePoint); code && *code >= 0x20) {
        Emit(Key{*code, 0});
      }
      return;
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) {
  Reset();
  if (Overlong || Intermediates) return;
  const int number = KeyNumber(std::string_view(Parameters, ParameterCount));
  if (number < 0) return;
  if (final == '~') {
    const auto* key =
        std::find_if(TildeKeys.begin(), TildeKeys.end(), [number](const TildeKey& k) { return k.Number == number; });
    if (key != TildeKeys.end()) EmitScan(key->Scan);
    return;
  }
  if (number > 1) return;  // "ESC [ 2 A" and the like are not keys
  if (const std::uint8_t scan = LetterScan(final)) EmitScan(scan);
}

void KeyDecoder::FinishSs3(std::uint8_t final) {
  Reset();
  if (Overlong || Intermediates) return;
  if (ParameterCount == 0) {
    if (const std::uint8_t character = KeypadCharacter(final)) {
      Emit(Key{character, 0});
      return;
    }
  }
  if (KeyNumber(std::string_view(Parameters, ParameterCount)) < 0) return;
  if (const std::uint8_t scan = LetterScan(final)) EmitScan(scan);
}
