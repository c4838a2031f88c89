// The search-spec panel and the no-files dialog that offers to type the file spec again.
#include "console/primitives.h"
#include "platform/program_exit.h"
#include "selection/selection.h"
#include "state/program.h"

namespace {

constexpr unsigned ToneHertz = 700;
constexpr unsigned ToneMs = 50;

enum class Choice { Reenter, Exit };

void WriteAt(Console& screen, int column, int row, std::string_view text) {
  screen.MoveCursor(column, row);
  screen.WriteText(text);
}

}  // namespace

void PromptSearchSpec(Program& P, char Mode) {
  Console& screen = P.Screen;
  FullScreen(screen);
  screen.MoveCursor(30, 3);
  SetColors(screen, 1, 15);
  screen.WriteText("Enter FileSpec\r\n");
  ShadowPanel(screen, 27, 6, 53, 7, 11, 0);
  DrawFrame(screen, 1, 1, 26, 3, 2, 15);
  screen.MoveCursor(3, 2);
  if (Mode == 'N') {
    P.SearchSpec = screen.ReadInputLine(decltype(P.SearchSpec)::Capacity);
  } else {
    P.SearchSpec = P.Settings.FileSpec.str();
    screen.WriteText(P.SearchSpec);
  }
  FullScreen(screen);
}

void NoFilesDialog(Program& P) {
  Console& screen = P.Screen;
  SetColors(screen, 1, 143);
  screen.StartTone(ToneHertz);
  screen.WaitMs(ToneMs);
  screen.StopTone();
  WriteAt(screen, 30, 3, "No Files Found");
  screen.MoveCursor(26, 5);
  SetColors(screen, 11, 15);
  screen.WriteText(std::string(18, ' '));
  WriteAt(screen, 28, 5, "Reenter  or  Exit");
  SetColors(screen, 1, 15);
  WriteAt(screen, 28, 5, "Reenter");

  Choice choice = Choice::Reenter;
  for (;;) {
    const std::uint8_t code = screen.ReadKeyCode();
    if (code == 13) break;
    if (code != 0) continue;
    const std::uint8_t scan = screen.ReadKeyCode();
    if (scan == ScanCode::Right && choice == Choice::Reenter) {
      SetColors(screen, 11, 15);
      WriteAt(screen, 28, 5, "Reenter");
      SetColors(screen, 1, 15);
      WriteAt(screen, 41, 5, "Exit");
      choice = Choice::Exit;
    } else if (scan == ScanCode::Left && choice == Choice::Exit) {
      SetColors(screen, 11, 15);
      WriteAt(screen, 41, 5, "Exit");
      SetColors(screen, 1, 15);
      WriteAt(screen, 28, 5, "Reenter");
      choice = Choice::Reenter;
    }
  }

  if (choice == Choice::Exit) {
    FullScreen(screen);
    SetColors(screen, 0, 15);
    screen.ClearWindow();
    throw ProgramExit{0};
  }
  SetColors(screen, 1, 15);
  WriteAt(screen, 30, 3, std::string(14, ' '));
  WriteAt(screen, 30, 3, "Enter FileSpec\r\n");
  SetColors(screen, 11, 15);
  WriteAt(screen, 28, 5, std::string(17, ' '));
  screen.MoveCursor(28, 5);
  P.SearchSpec = screen.ReadInputLine(decltype(P.SearchSpec)::Capacity);
}
