// The about screen that opens the program (waiting for a key) and closes it.
#include "console/primitives.h"
#include "platform/program_exit.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

namespace {
struct TextAt {
  int Row;
  const char* Text;
};
constexpr int DescriptionColumn = 9;
// Rows are screen rows, so the text is written after the panel's window has been dropped; 5 to 10
// fall inside the panel, which spans rows 3 to 19.
constexpr TextAt Description[] = {
    {5, "   This Program was developed for the Massive, Modem "},
    {6, "  Crazy Community out there.  It combines some of the"},
    {7, "    best features of a file tagger with the original "},
    {8, "    Kelvanor v1.0's  time estimating and information "},
    {9, "   filtering Features to help give you more Bang For"},
    {10, "    Your Buck."},
};

// Everything both modes draw; the cursor ends at (26, 24), below the frames.
void DrawAboutScreen(Console& C) {
  FullScreen(C);
  SetColors(C, 0, 15);
  C.ClearWindow();
  ShadowPanel(C, 10, 5, 70, 20, 1, 7);
  DrawFrame(C, 1, 1, 60, 17, 2, 15);
  // The inner frame was placed from the panel's corner. The outer frame and all the text after it
  // use screen positions, so the window goes back to the whole screen first.
  FullScreen(C);
  DrawFrame(C, 3, 1, 77, 22, 4, 9);
  C.MoveCursor(24, 1);
  SetColors(C, 0, 15);
  C.WriteChar(16);
  C.WriteText(" Welcome To Kelvanor v2.0 ");
  C.WriteChar(17);
  SetColors(C, 1, 15);
  for (const TextAt& line : Description) {
    C.MoveCursor(DescriptionColumn, line.Row);
    C.WriteText(line.Text);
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
  // No key is awaited: the drawn screen is left standing, and the throw is what keeps the
  // [[noreturn]] promise.
  throw ProgramExit{0};
}
