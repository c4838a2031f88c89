// The title frame: title bar, framed blue work area, and the key-help bar in browse mode.
#include "console/primitives.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

void ShowTitleFrame(Program& P, TitleMode Mode) {
  Console& C = P.Screen;
  SetColors(C, 0, 15);
  C.ClearWindow();
  C.SetWindow(1, 1, 80, 1);
  SetColors(C, 11, 0);
  C.ClearWindow();
  C.WriteText("Kelvanor!                         v2.0                               By R. Velk");
  FullScreen(C);
  C.SetWindow(1, 25, 80, 25);
  C.ClearWindow();
  if (Mode == TitleMode::KeyHelp)
    C.WriteText("        Use Arrow Keys To Scroll, <SPACE> To Mark/UnMark, <Esc> to Finish");
  FullScreen(C);
  C.SetWindow(1, 2, 80, 24);
  SetColors(C, 1, 15);
  C.ClearWindow();
  FullScreen(C);
  DrawFrame(C, 1, 2, 80, 24, 2, 15);
  FullScreen(C);
}
