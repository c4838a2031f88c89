// The one way out of the program from deep inside a stage: thrown, caught in main.
#pragma once

#include <source_location>
#include <string>

struct ProgramExit {
  int Code = 0;
  int Signal = 0;  // non-zero: the program was told to end by this signal
};

// "SSSS:OOOO": the detecting source unit (a stable number from its file name) and the line in it.
std::string ErrorPlace(const std::source_location& where);
// "Runtime error NNN at SSSS:OOOO."
std::string RunTimeErrorLine(int errorNumber, const std::source_location& where);
