// The main sequence, the title frame and the about screen.
#pragma once

struct Program;

void ShowTitleFrame(Program& P, int Mode);
// Mode 1 waits for a key and returns; any other mode ends the program with exit code 0.
void ShowAboutScreen(Program& P, int Mode);
// Steps from opening the printer channel to the exit screen; ends by throwing ProgramExit.
[[noreturn]] void RunProgram(Program& P);
