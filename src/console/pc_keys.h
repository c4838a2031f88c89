// The PC enhanced keyboard's scan codes for keys with modifiers: what the key decoder gives for
// a terminal's modified cursor, editing and function keys, and for keys typed with Alt.
#pragma once

#include <cstdint>
#include <optional>

// Modifiers as xterm-like terminals encode them in a sequence's parameter, less one.
struct KeyModifiers {
  bool Shift = false, Alt = false, Ctrl = false;
  // From the parameter m (1: none); nothing when m is no modifier at all.
  static std::optional<KeyModifiers> FromParameter(int m);
};

// The cursor and editing block.
enum class PadKey { Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };

std::uint8_t PadScan(PadKey key, KeyModifiers with);
// F1 to F12 (n from 1).
std::uint8_t FunctionScan(int n, KeyModifiers with);
// A character key typed with Alt (Esc then the character): its scan code, if the key has one.
std::optional<std::uint8_t> AltScan(std::uint8_t character);
constexpr std::uint8_t ShiftTabScan = 15;
constexpr std::uint8_t AltEnterScan = 28;
constexpr std::uint8_t AltBackspaceScan = 14;
constexpr std::uint8_t AltTabScan = 165;

// Every scan code the functions above can give.
bool IsPcScan(std::uint8_t scan);
