// Code page 437, the console's character set, and its meeting with UTF-8 hosts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(std::uint8_t code);
const std::string& Cp437GlyphUtf8(std::uint8_t code);
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
// Nothing when the bytes are not valid UTF-8 (overlong forms and surrogates included).
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);
// The character that starts at `at`, which then moves past it; nothing (and `at` unmoved) when no
// valid UTF-8 character starts there. `at` must be inside bytes.
std::optional<char32_t> DecodeUtf8At(std::string_view bytes, std::size_t& at);
// A host name as the console shows it: valid UTF-8 character by character ('?' where code page 437
// has no such character), anything else byte by byte.
std::string HostNameToCp437(std::string_view name);
// The same into out, which has room for name.size() codes; returns how many it wrote.
std::size_t HostNameToCp437(std::string_view name, char* out);
// A byte 0-31 or 127, a C1 control (U+0080 to U+009F), or a byte 0x80-0x9F that starts no UTF-8
// character: what a name must not hold to reach a screen, a report or a list line.
bool HasControlCharacter(std::string_view name);

// The small letter of a code page 437 capital (ASCII, and the accented and Greek letters whose pair
// the code page holds); every other code stands for itself.
std::uint8_t FoldLetterCase(std::uint8_t code);
