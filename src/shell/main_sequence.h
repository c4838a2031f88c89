// The main sequence: every stage once, in the fixed order, from the about screen to the exit screen.
#pragma once

struct Program;

// Steps from opening the printer channel to the exit screen; ends by throwing ProgramExit.
[[noreturn]] void RunProgram(Program& P);
