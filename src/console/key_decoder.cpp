// Terminal input to key codes: control bytes, CSI and SS3 sequences of xterm-like terminals, tmux
// and the Linux console, and UTF-8 text mapped to code page 437.
#include "console/key_decoder.h"

#include <algorithm>
#include <array>

#include "codepage/cp437.h"
#include "console/pc_keys.h"

namespace {
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint8_t Bel = 0x07;
constexpr std::uint8_t Can = 0x18;
constexpr std::uint8_t Sub = 0x1A;
constexpr std::uint8_t Del = 0x7F;

// "ESC [ n ~" keys by their number n: a key of the cursor block, or a function key.
struct TildeKey {
  int Number;
  int Function;  // F1 is 1; 0 for the cursor block
  PadKey Pad;
};
// clang-format off
constexpr std::array<TildeKey, 20> TildeKeys{{
    {1, 0, PadKey::Home},    {2, 0, PadKey::Insert},   {3, 0, PadKey::Delete}, {4, 0, PadKey::End},
    {5, 0, PadKey::PageUp},  {6, 0, PadKey::PageDown}, {7, 0, PadKey::Home},   {8, 0, PadKey::End},
    {11, 1, {}},             {12, 2, {}},              {13, 3, {}},            {14, 4, {}},
    {15, 5, {}},             {17, 6, {}},              {18, 7, {}},            {19, 8, {}},
    {20, 9, {}},             {21, 10, {}},             {23, 11, {}},           {24, 12, {}},
}};
// clang-format on

// Final letters shared by the CSI and SS3 forms: the key's scan code with its modifiers, or 0.
std::uint8_t LetterScan(std::uint8_t final, KeyModifiers with) {
  switch (final) {
    case 'A': return PadScan(PadKey::Up, with);
    case 'B': return PadScan(PadKey::Down, with);
    case 'C': return PadScan(PadKey::Right, with);
    case 'D': return PadScan(PadKey::Left, with);
    case 'H': return PadScan(PadKey::Home, with);
    case 'F': return PadScan(PadKey::End, with);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionScan(final - 'P' + 1, with);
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

// Parameters "n" or "n;m", m the modifiers. Nothing for any other shape.
struct KeyParameters {
  int Number = 0;  // 0 when left out
  int Modifier = 1;
};
std::optional<KeyParameters> ParseParameters(std::string_view parameters) {
  KeyParameters p;
  int* field = &p.Number;
  int fields = 1;
  bool digit = false;
  for (char c : parameters) {
    if (c == ';') {
      if (++fields > 2) return std::nullopt;
      p.Modifier = 0;
      field = &p.Modifier;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      *field = std::min(*field * 10 + (c - '0'), 1000);
      digit = true;
    } else {
      return std::nullopt;  // private markers and sub-parameters belong to reports, not keys
    }
  }
  if (fields == 2 && !digit) return std::nullopt;
  return p;
}

// What an Esc and this byte stand for when the Esc opens no sequence of its own.
std::optional<std::uint8_t> AltByteScan(std::uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n': return AltEnterScan;
    case Del:
    case '\b': return AltBackspaceScan;
    case '\t': return AltTabScan;
    default: return AltScan(byte);
  }
}
}  // namespace

bool KeyDecoder::IsKnownScan(std::uint8_t scan) { return IsPcScan(scan); }

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Step(static_cast<std::uint8_t>(c));
}

void KeyDecoder::Idle(std::chrono::milliseconds quiet) {
  if (quiet < EscWait) return;
  if (AltPrefix) Emit(Key{27, 0});
  if (State == Mode::Escape) {
    Emit(Key{27, 0});
  } else if (Fresh && State != Mode::Utf8) {
    // Alt and the byte that would have begun a sequence: "Esc O" alone is Alt-O.
    if (const std::optional<std::uint8_t> scan = AltScan(Introducer)) EmitScan(*scan);
  }
  Fresh = false;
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
  Fresh = false;
  Reset();
}

void KeyDecoder::Introduce(Mode mode, std::uint8_t byte) {
  State = mode;
  Fresh = true;
  Introducer = byte;
  ParameterCount = 0, Overlong = false, Intermediates = false;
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
  DropCharacter = false;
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

void KeyDecoder::AltKey(std::uint8_t byte) {
  Reset();
  if (const std::optional<std::uint8_t> scan = AltByteScan(byte)) {
    EmitScan(*scan);
  } else if (byte == ' ') {
    Emit(Key{' ', 0});  // the PC gives Alt-Space the character
  } else if (byte == CtrlC) {
    Ground(byte);  // still the break key
  } else if (byte >= 0x80) {
    Ground(byte);
    DropCharacter = true;  // a character with Alt has no code
  }
  // Alt with any other control has no code either.
}

void KeyDecoder::ControlInSequence(std::uint8_t byte) {
  switch (byte) {
    case Esc:
      State = Mode::Escape;  // a new sequence begins; the broken one is dropped
      AltPrefix = false;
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
  const bool fresh = Fresh;
  Fresh = false;
  switch (State) {
    case Mode::Ground: Ground(byte); return;

    case Mode::Escape:
      if (byte == '[' || byte == 'O') {
        Introduce(byte == '[' ? Mode::Csi : Mode::Ss3, byte);
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        Introduce(Mode::String, byte);  // OSC, DCS, SOS, PM, APC: skipped up to BEL or ST
      } else if (byte == Esc) {
        // Esc twice: the first stands alone, unless a key's sequence follows at once (Alt).
        if (AltPrefix) Emit(Key{27, 0});
        AltPrefix = true;
      } else {
        if (AltPrefix) Emit(Key{27, 0});
        AltKey(byte);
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
      } else if (State == Mode::Csi && byte == '[' && fresh) {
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
        if (byte >= 'A' && byte <= 'E') EmitScan(FunctionScan(byte - 'A' + 1, KeyModifiers{.Alt = AltPrefix}));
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
      Reset();
      if (byte != '\\') {
        State = Mode::Escape;
        Step(byte);  // ST ends the string; anything else begins a new sequence
      }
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
      if (const std::optional<std::uint8_t> code = UnicodeToCp437(CodePoint); code && *code >= 0x20 && !DropCharacter) {
        Emit(Key{*code, 0});
      }
      return;
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) {
  const bool alt = AltPrefix;
  Reset();
  if (Overlong || Intermediates) return;
  const std::optional<KeyParameters> p = ParseParameters(std::string_view(Parameters, ParameterCount));
  if (!p) return;
  std::optional<KeyModifiers> with = KeyModifiers::FromParameter(p->Modifier);
  if (!with) return;
  with->Alt = with->Alt || alt;
  if (final == '~') {
    const auto* key =
        std::find_if(TildeKeys.begin(), TildeKeys.end(), [&p](const TildeKey& k) { return k.Number == p->Number; });
    if (key != TildeKeys.end())
      EmitScan(key->Function != 0 ? FunctionScan(key->Function, *with) : PadScan(key->Pad, *with));
    return;
  }
  if (p->Number > 1) return;  // "ESC [ 2 A" and the like are not keys
  if (final == 'Z') {
    EmitScan(ShiftTabScan);
  } else if (const std::uint8_t scan = LetterScan(final, *with)) {
    EmitScan(scan);
  }
}

void KeyDecoder::FinishSs3(std::uint8_t final) {
  const bool alt = AltPrefix;
  Reset();
  if (Overlong || Intermediates) return;
  if (ParameterCount == 0 && !alt) {
    if (const std::uint8_t character = KeypadCharacter(final)) {
      Emit(Key{character, 0});
      return;
    }
  }
  // The old form "ESC O 2 P" carries only the modifier.
  std::optional<KeyParameters> p = ParseParameters(std::string_view(Parameters, ParameterCount));
  if (!p) return;
  if (ParameterCount > 0 && std::string_view(Parameters, ParameterCount).find(';') == std::string_view::npos) {
    p->Modifier = p->Number, p->Number = 1;
  }
  std::optional<KeyModifiers> with = KeyModifiers::FromParameter(p->Modifier);
  if (!with || p->Number > 1) return;
  with->Alt = with->Alt || alt;
  if (const std::uint8_t scan = LetterScan(final, *with)) EmitScan(scan);
}
