// The run-time error report line and the place code it carries.
#include "platform/program_exit.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

std::string ErrorPlace(const std::source_location& where) {
  std::string_view file = where.file_name();
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // FNV-1a of the file's own name, folded to 16 bits: the same in every build and checkout.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : file) hash = (hash ^ c) * 16777619u;
  const unsigned unit = (hash >> 16) ^ (hash & 0xFFFF);
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", unit & 0xFFFF, static_cast<unsigned>(where.line()) & 0xFFFF);
  return text;
}

std::string RunTimeErrorLine(int errorNumber, const std::source_location& where) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", errorNumber);
  return "Runtime error " + std::string(number) + " at " + ErrorPlace(where) + ".";
}
