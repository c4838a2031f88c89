// The report goes out on standard output, which may be the screen itself.
#include "console/run_time_error.h"

#include "console/console.h"
#include "platform/program_exit.h"

void StopWithRunTimeError(Console& console, int errorNumber, const std::source_location& where) {
  console.WriteStandardOutputLine(RunTimeErrorLine(errorNumber, where));
  throw ProgramExit{errorNumber};
}
