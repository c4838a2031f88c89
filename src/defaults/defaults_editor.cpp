// The "Your Defaults" screen: four values and "Continue", their editors and the save question.
#include <string>

#include "console/primitives.h"
#include "defaults/defaults.h"
#include "defaults/rate_text.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

namespace {
constexpr std::uint8_t KeyEnter = 13, KeyEsc = 27;

struct ItemRow {
  char Code;
  int Row;
  const char* Label;
};
constexpr ItemRow ValueItems[] = {
    {'D', 6, "     Default File Spec: "},
    {'F', 8, "FileName For Send List: "},
    {'R', 10, "    Report Destination: "},
    {'B', 12, " Characters Per Second: "},
};

std::string UpperCaseLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void EditName(Program& P, Text<20>& field) {
  Console& C = P.Screen;
  SetColors(C, 11, 15);
  C.MoveCursor(46, 20);
  C.WriteChar(17);  // closes the 20-column field
  C.MoveCursor(26, 20);
  const std::string typed = C.ReadInputLine(20);
  field = typed.empty() ? std::string("NONE") : UpperCaseLetters(typed);
  ClearPromptRows(C);
}

void EditRate(Program& P) {
  Console& C = P.Screen;
  SetColors(C, 11, 15);
  C.MoveCursor(26, 20);
  const Text<8> RateText(C.ReadInputLine(8));
  // A rate the estimate cannot use (zero, negative, beyond 16 bits) is refused like bad text.
  const std::optional<std::int64_t> rate = ConvertRateText(RateText);
  P.Settings.CharsPerSecond = rate && *rate >= 1 && *rate <= 32767 ? static_cast<std::int16_t>(*rate) : 0;
  ClearPromptRows(C);
}

struct ReportOption {
  char Code;
  int Column;
  const char* Label;
  const char* Setting;
};
constexpr ReportOption ReportOptions[] = {
    {'S', 26, "Screen", "SCREEN"},
    {'F', 34, "File", "FILE"},
    {'P', 41, "Printer", "PRINTER"},
};

void DrawReportOption(Console& C, int index, int background) {
  SetColors(C, background, 15);
  C.MoveCursor(ReportOptions[index].Column, 20);
  C.WriteText(ReportOptions[index].Label);
}

void ChooseReportLocation(Program& P) {
  Console& C = P.Screen;
  SetColors(C, 129, 15);
  C.MoveCursor(22, 18);
  C.WriteText("Please Choose a Report Location");
  DrawReportOption(C, 0, 1);
  DrawReportOption(C, 1, 11);
  DrawReportOption(C, 2, 11);
  int ReportChoice = 0;  // always Screen first, whatever the setting holds
  for (std::uint8_t code = C.ReadKeyCode(); code != KeyEnter; code = C.ReadKeyCode()) {
    if (code != 0) continue;
    const std::uint8_t scan = C.ReadKeyCode();
    if (scan != ScanCode::Right && scan != ScanCode::Left) continue;
    DrawReportOption(C, ReportChoice, 11);
    ReportChoice = (ReportChoice + (scan == ScanCode::Right ? 1 : 2)) % 3;
    DrawReportOption(C, ReportChoice, 1);
  }
  ClearPromptRows(C);
  P.Settings.ReportLocation = ReportOptions[ReportChoice].Setting;
}

void OpenPromptPanel(Console& C) {
  ShadowPanel(C, 27, 21, 53, 22, 11, 0);
  DrawFrame(C, 1, 1, 26, 3, 2, 15);
  FullScreen(C);
}

void WritePrompt(Console& C, int column, int row, const char* text) {
  SetColors(C, 1, 15);
  C.MoveCursor(column, row);
  C.WriteText(text);
}

void DrawHighlight(Program& P, const DefaultsScreen& S) {
  SetColors(P.Screen, 11, 0);
  P.Screen.MoveCursor(S.SelectionColumn, S.SelectionRow);
  WriteItemValue(P, S.SelectedItem);
}

void AskToSave(Program& P) {
  Console& C = P.Screen;
  OpenPromptPanel(C);
  WritePrompt(C, 15, 18, "Write These Values As Default to Configuration File");
  SetColors(C, 11, 15);
  C.MoveCursor(30, 20);
  C.WriteText("(Y)es  or  (N)o ");
  for (;;) {
    const std::uint8_t code = C.ReadKeyCode();
    if (code == 'Y' || code == 'y') {
      SaveSettings(P);
      return;
    }
    if (code == 'N' || code == 'n') return;
  }
}
}  // namespace

void WriteItemValue(Program& P, char item) {
  Console& C = P.Screen;
  switch (item) {
    case 'D': return C.WriteText(P.Settings.FileSpec);
    case 'F': return C.WriteText(P.Settings.SendListName);
    case 'R': return C.WriteText(P.Settings.ReportLocation);
    case 'B': return C.WriteNumber(P.Settings.CharsPerSecond);
    case 'C': return C.WriteText("Continue");
    default: return;
  }
}

void MoveSelection(Program& P, DefaultsScreen& S, SelectionDirection direction) {
  P.Screen.MoveCursor(S.SelectionColumn, S.SelectionRow);
  SetColors(P.Screen, 0, 11);
  WriteItemValue(P, S.SelectedItem);
  static constexpr char Order[] = {'D', 'F', 'R', 'B', 'C'};
  static constexpr int Rows[] = {6, 8, 10, 12, 14};
  int index = 0;
  while (index < 4 && Order[index] != S.SelectedItem) ++index;
  index = (index + (direction == SelectionDirection::Down ? 1 : 4)) % 5;
  S.SelectedItem = Order[index];
  S.SelectionRow = Rows[index];
}

void EditSetting(Program& P, DefaultsScreen& S, int Mode) {
  Console& C = P.Screen;
  S.SettingsEdited = true;
  OpenPromptPanel(C);
  switch (Mode) {
    case 1:
      WritePrompt(C, 20, 18, "Enter Default FileSpec (20 Position)");
      EditName(P, P.Settings.FileSpec);
      break;
    case 2:
      WritePrompt(C, 19, 18, "Enter Send List FileName (20 Position)");
      WritePrompt(C, 24, 23, "Or <Enter> For No Send List");
      EditName(P, P.Settings.SendListName);
      break;
    case 3: ChooseReportLocation(P); break;
    case 4:
      WritePrompt(C, 20, 18, "Enter New Characters Per Second Rate");
      EditRate(P);
      break;
    default: break;
  }
  FullScreen(C);
  C.MoveCursor(S.SelectionColumn, S.SelectionRow);
  SetColors(C, 0, 11);
  C.WriteText(std::string(20, ' '));
  DrawHighlight(P, S);
}

void EditDefaults(Program& P) {
  Console& C = P.Screen;
  DefaultsScreen S;
  S.SettingsEdited = false;
  LoadSettings(P);
  S.SelectionColumn = 41;
  S.SelectionRow = 14;
  ShadowPanel(C, 14, 5, 66, 17, 0, 4);
  // A configuration file that could not be read stops the program here, before any text.
  DrawFrame(C, 1, 1, 52, 14, 2, 15);
  SetColors(C, 14, 0);
  C.MoveCursor(19, 1);
  C.WriteText(" Your Defaults ");
  C.MoveCursor(12, 14);
  C.WriteChar(24);
  C.WriteChar(25);
  C.WriteText(" To Change <ENTER> To Select ");
  SetColors(C, 0, 11);
  for (const ItemRow& item : ValueItems) {
    C.MoveCursor(6, item.Row - 2);
    C.WriteText(item.Label);
  }
  FullScreen(C);
  for (const ItemRow& item : ValueItems) {
    C.MoveCursor(41, item.Row);
    WriteItemValue(P, item.Code);
  }
  SetColors(C, 11, 0);
  C.MoveCursor(41, 14);
  C.WriteText("Continue");
  S.SelectedItem = 'C';

  for (;;) {
    const std::uint8_t code = C.ReadKeyCode();
    if (code == 0) {
      const std::uint8_t scan = C.ReadKeyCode();
      if (scan == ScanCode::Up) MoveSelection(P, S, SelectionDirection::Up);
      if (scan == ScanCode::Down) MoveSelection(P, S, SelectionDirection::Down);
    }
    DrawHighlight(P, S);
    if (code == KeyEsc) ShowExitScreen(P);
    if (code == KeyEnter) {
      if (S.SelectedItem == 'C') break;
      const int mode = S.SelectedItem == 'D' ? 1 : S.SelectedItem == 'F' ? 2 : S.SelectedItem == 'R' ? 3 : 4;
      EditSetting(P, S, mode);
    }
  }
  if (P.ConfigMissing || S.SettingsEdited) AskToSave(P);
  ShowTitleFrame(P, TitleMode::KeyHelp);
}
