// Wires the terminal to the program and turns every end into an exit code.
#include <cstdio>
#include <exception>
#include <optional>

#include "console/terminal_backend.h"
#include "platform/program_exit.h"
#include "shell/command_line.h"
#include "shell/main_sequence.h"
#include "state/program.h"

namespace {
// Not a way the program ends by design; still leave the terminal as it was found.
int InternalFault(Program& P, TerminalBackend& terminal, const char* what) {
  P.PrinterDevice.Finish();
  terminal.Stop();
  (void)std::fprintf(stderr, "kelvanor: internal error: %s\n", what);
  return 70;
}
}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerCommandLine(argc, argv)) return *code;
  TerminalBackend terminal;
  if (!terminal.Start()) {
    (void)std::fprintf(stderr, "kelvanor: %s\n", terminal.StartError().c_str());
    return NoTerminalExitCode;
  }
  int code = 0;
  int signal = 0;
  {
    Program P(terminal);
    try {
      RunProgram(P);
    } catch (const ProgramExit& end) {
      code = end.Code;
      signal = end.Signal;
    } catch (const std::exception& fault) {
      return InternalFault(P, terminal, fault.what());
    } catch (...) {
      return InternalFault(P, terminal, "an exception of unknown type");
    }
    try {
      P.Screen.Present();
    } catch (const ProgramExit& end) {
      // A signal that arrived only now: it still decides how the program ends.
      code = end.Code;
      signal = end.Signal;
      P.Screen.Present();
    }
    P.PrinterDevice.Finish();
  }
  terminal.Stop();
  if (signal != 0) TerminalBackend::ReraiseSignal(signal);
  return code;
}
