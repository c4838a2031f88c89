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
// A host name as the console shows it: valid UTF-8 character by character ('?' where code page 437
// has no such character), anything else byte by byte.
std::string HostNameToCp437(std::string_view name);
