// The run-time error report: its line written where the cursor stands, then the end of the program.
#pragma once

#include <source_location>

class Console;

// Writes the report at the cursor and ends the program with the error number as its exit code.
[[noreturn]] void StopWithRunTimeError(Console& console, int errorNumber,
                                       const std::source_location& where = std::source_location::current());
