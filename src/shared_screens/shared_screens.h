// The two screens that belong to no single stage: the title frame behind every stage, and the
// about screen that opens and closes the program.
#pragma once

struct Program;

enum class TitleMode { Plain = 1, KeyHelp = 2 };
// Returns with the whole screen as the window, the cursor at (1,1), white on blue.
void ShowTitleFrame(Program& P, TitleMode Mode);

// The about screen in start mode: drawn, then one key code is read.
void ShowAboutScreen(Program& P);
// The about screen in exit mode: drawn, then the program ends with exit code 0.
[[noreturn]] void ShowExitScreen(Program& P);
