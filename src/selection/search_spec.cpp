// The search-spec panel and the no-files dialog that offers to type the file spec again.
#include "console/primitives.h"
#include "platform/program_exit.h"
#include "selection/selection.h"
#include "state/program.h"

namespace {

constexpr unsigned ToneHertz = 700;
constexpr unsigned ToneMs = 50;

// Screen positions the prompt and the dialog share.
constexpr int HeadingColumn = 30, HeadingRow = 3;
// Both headings, "Enter FileSpec" and "No Files Found", are 14 characters, so either one
// overwrites the other completely.
constexpr std::size_t HeadingWidth = 14;
constexpr int FieldRow = 5;
constexpr int FieldColumn = 26;   // the shown file spec; the dialog clears it
constexpr int ChoiceColumn = 28;  // "Reenter", and where the new file spec is typed
constexpr int ExitColumn = 41;
// The panel (columns 24 to 50, rows 4 to 6) with its shadow, as ShadowPanel takes it; the frame
// inside it leaves the panel's last column plain.
constexpr int ShadowLeft = 27, ShadowTop = 6, ShadowRight = 53, ShadowBottom = 7;
// The dialog writes its blanks on this same background, 11, so cleared cells blend into the panel.
constexpr int PanelColour = 11, ShadowColour = 0;
constexpr int FrameRight = 26, FrameBottom = 3, DoubleLine = 2;
// The field's screen position counted from the panel's corner, since the panel is the output
// window while the prompt is typed: column 26 - 24 + 1 = 3, row 5 - 4 + 1 = 2.
constexpr int WindowFieldColumn = FieldColumn - (ShadowLeft - 3) + 1, WindowFieldRow = FieldRow - (ShadowTop - 2) + 1;

enum class Choice { Reenter, Exit };

// The position counts from the current window and the text takes the colours last set, so both
// must be right before the call.
void WriteAt(Console& screen, int column, int row, std::string_view text) {
  screen.MoveCursor(column, row);
  screen.WriteText(text);
}

}  // namespace

void PromptSearchSpec(Program& P, char Mode) {
  Console& screen = P.Screen;
  FullScreen(screen);
  screen.MoveCursor(HeadingColumn, HeadingRow);
  SetColors(screen, 1, 15);
  screen.WriteText("Enter FileSpec\r\n");
  ShadowPanel(screen, ShadowLeft, ShadowTop, ShadowRight, ShadowBottom, PanelColour, ShadowColour);
  DrawFrame(screen, 1, 1, FrameRight, FrameBottom, DoubleLine, 15);
  screen.MoveCursor(WindowFieldColumn, WindowFieldRow);
  if (Mode == 'N') {
    P.SearchSpec = screen.ReadInputLine(decltype(P.SearchSpec)::Capacity);
  } else {
    P.SearchSpec = P.Settings.FileSpec.str();
    screen.WriteText(P.SearchSpec);
  }
  // NoFilesDialog uses screen positions and does not reset the window itself, so the panel's
  // window must be dropped here.
  FullScreen(screen);
}

void NoFilesDialog(Program& P) {
  Console& screen = P.Screen;
  SetColors(screen, 1, 143);
  screen.StartTone(ToneHertz);
  screen.WaitMs(ToneMs);
  screen.StopTone();
  WriteAt(screen, HeadingColumn, HeadingRow, "No Files Found");
  screen.MoveCursor(FieldColumn, FieldRow);
  SetColors(screen, 11, 15);
  // Blanks columns 26 to 43. The choices then cover 28 to 44, with "Exit" starting at 28 + 13 =
  // 41, which is ExitColumn.
  screen.WriteText(std::string(18, ' '));
  WriteAt(screen, ChoiceColumn, FieldRow, "Reenter  or  Exit");
  SetColors(screen, 1, 15);
  WriteAt(screen, ChoiceColumn, FieldRow, "Reenter");

  Choice choice = Choice::Reenter;
  for (;;) {
    const std::uint8_t code = screen.ReadKeyCode();
    if (code == 13) break;
    // A special key arrives as 0 followed by its scan code. The second read takes that code at
    // once; left unread, it would pass for an ordinary key on the next turn.
    if (code != 0) continue;
    const std::uint8_t scan = screen.ReadKeyCode();
    // Testing the current choice as well makes an arrow towards the side already chosen do
    // nothing.
    if (scan == ScanCode::Right && choice == Choice::Reenter) {
      SetColors(screen, 11, 15);
      WriteAt(screen, ChoiceColumn, FieldRow, "Reenter");
      SetColors(screen, 1, 15);
      WriteAt(screen, ExitColumn, FieldRow, "Exit");
      choice = Choice::Exit;
    } else if (scan == ScanCode::Left && choice == Choice::Exit) {
      SetColors(screen, 11, 15);
      WriteAt(screen, ExitColumn, FieldRow, "Exit");
      SetColors(screen, 1, 15);
      WriteAt(screen, ChoiceColumn, FieldRow, "Reenter");
      choice = Choice::Reenter;
    }
  }

  if (choice == Choice::Exit) {
    FullScreen(screen);
    SetColors(screen, 0, 15);
    screen.ClearWindow();
    // Passes through BuildCatalogue, whose handler takes only std::bad_alloc, so the search loop
    // ends here too.
    throw ProgramExit{0};
  }
  SetColors(screen, 1, 15);
  WriteAt(screen, HeadingColumn, HeadingRow, std::string(HeadingWidth, ' '));
  WriteAt(screen, HeadingColumn, HeadingRow, "Enter FileSpec\r\n");
  SetColors(screen, 11, 15);
  // 17 blanks are exactly the width of "Reenter  or  Exit", columns 28 to 44.
  WriteAt(screen, ChoiceColumn, FieldRow, std::string(17, ' '));
  screen.MoveCursor(ChoiceColumn, FieldRow);
  // BuildCatalogue searches again with this text and comes back here if it too finds only empty
  // files or none.
  P.SearchSpec = screen.ReadInputLine(decltype(P.SearchSpec)::Capacity);
}
