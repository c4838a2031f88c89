// The about screen that opens the program (waiting for a key) and closes it.
#include "console/primitives.h"
#include "platform/program_exit.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

namespace {
// Everything both modes draw; the cursor ends at (26, 24), below the frames.
void DrawAboutScreen(Console& C) {
  FullScreen(C);
  SetColors(C, 0, 15);
  C.ClearWindow();
  ShadowPanel(C, 10, 5, 70, 20, 1, 7);
  DrawFrame(C, 1, 1, 60, 17, 2, 15);
  FullScreen(C);
  DrawFrame(C, 3, 1, 77, 22, 4, 9);
  C.MoveCursor(24, 1);
  SetColors(C, 0, 15);
  C.WriteChar(16);
  C.WriteText(" Welcome To Kelvanor v2.0 ");
  C.WriteChar(17);
  SetColors(C, 1, 15);
  static constexpr const char* Description[] = {
      "   This Program was developed for the Massive, Modem ",
      "  Crazy Community out there.  It combines some of the",
      "    best features of a file tagger with the original ",
      "    Kelvanor v1.0's  time estimating and information ",
      "   filtering Features to help give you more Bang For",
      "    Your Buck.",
  };
  int row = 5;
  for (const char* line : Description) {
    C.MoveCursor(9, row++);
    C.WriteText(line);
  }
  C.MoveCursor(26, 24);
}
}  // namespace

void ShowAboutScreen(Program& P) {
  DrawAboutScreen(P.Screen);
  P.Screen.WriteText("<Press Any Key to Continue>");
  P.Screen.ReadKeyCode();
}

void ShowExitScreen(Program& P) {
  DrawAboutScreen(P.Screen);
  throw ProgramExit{0};
}
