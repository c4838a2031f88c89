// The "Your Defaults" screen: four values and "Continue", their editors and the save question.
#include <string>

#include "console/primitives.h"
#include "defaults/defaults.h"
#include "defaults/rate_text.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

namespace {
constexpr std::uint8_t KeyEnter = 13, KeyEsc = 27;

// Screen positions that more than one step uses.
constexpr int ValueColumn = 41;  // every item's value, and so the highlight
constexpr int ContinueRow = 14;
constexpr int PanelTop = 3;                     // the panel's first row: window row 1
constexpr int LabelColumn = 6;                  // in the panel's window (screen column 16)
constexpr int PromptRow = 18;                   // the editors' and the save question's prompt
constexpr int FieldColumn = 26, FieldRow = 20;  // where typing echoes, and the first option
constexpr int ValueWidth = 20;                  // blanked before an edited value is written again

// The five items, top to bottom: the value's row, the label, the editor Enter opens (0 for
// Continue, which leaves the screen) and how the value is written.
struct Item {
  char Code;
  int Row;
  const char* Label;
  int Mode;
  void (*WriteValue)(Program& P);
};
constexpr Item Items[] = {
    {'D', 6, "     Default File Spec: ", 1, [](Program& P) { P.Screen.WriteText(P.Settings.FileSpec); }},
    {'F', 8, "FileName For Send List: ", 2, [](Program& P) { P.Screen.WriteText(P.Settings.SendListName); }},
    {'R', 10, "    Report Destination: ", 3, [](Program& P) { P.Screen.WriteText(P.Settings.ReportLocation); }},
    {'B', 12, " Characters Per Second: ", 4, [](Program& P) { P.Screen.WriteNumber(P.Settings.CharsPerSecond); }},
    {'C', ContinueRow, nullptr, 0, [](Program& P) { P.Screen.WriteText("Continue"); }},
};
constexpr int ItemCount = static_cast<int>(std::size(Items));

int IndexOf(char code) {
  int index = 0;
  while (index < ItemCount - 1 && Items[index].Code != code) ++index;
  return index;
}

// The defaults screen's own state; it lives only while EditDefaults runs.
struct DefaultsScreen {
  char SelectedItem = 'C';  // item codes D, F, R, B, C from the top
  int SelectionColumn = ValueColumn;
  int SelectionRow = ContinueRow;
  bool SettingsEdited = false;
};

enum class SelectionDirection { Up, Down };

// The value column of one item, at the cursor in the current colours, nothing added.
void WriteItemValue(Program& P, char item) { Items[IndexOf(item)].WriteValue(P); }

std::string UpperCaseLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void EditName(Program& P, Text<20>& field) {
  Console& C = P.Screen;
  SetColors(C, 11, 15);
  C.MoveCursor(46, FieldRow);
  C.WriteChar(17);  // closes the 20-column field
  C.MoveCursor(FieldColumn, FieldRow);
  const std::string typed = C.ReadInputLine(20);
  field = typed.empty() ? std::string("NONE") : UpperCaseLetters(typed);
  ClearPromptRows(C);
}

void EditRate(Program& P) {
  Console& C = P.Screen;
  SetColors(C, 11, 15);
  C.MoveCursor(FieldColumn, FieldRow);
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
    {'S', FieldColumn, "Screen", "SCREEN"},
    {'F', 34, "File", "FILE"},
    {'P', 41, "Printer", "PRINTER"},
};

void DrawReportOption(Console& C, int index, int background) {
  SetColors(C, background, 15);
  C.MoveCursor(ReportOptions[index].Column, FieldRow);
  C.WriteText(ReportOptions[index].Label);
}

void ChooseReportLocation(Program& P) {
  Console& C = P.Screen;
  SetColors(C, 129, 15);
  C.MoveCursor(22, PromptRow);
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
  WritePrompt(C, 15, PromptRow, "Write These Values As Default to Configuration File");
  SetColors(C, 11, 15);
  C.MoveCursor(30, FieldRow);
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

void MoveSelection(Program& P, DefaultsScreen& S, SelectionDirection direction) {
  P.Screen.MoveCursor(S.SelectionColumn, S.SelectionRow);
  SetColors(P.Screen, 0, 11);
  WriteItemValue(P, S.SelectedItem);
  const int index = (IndexOf(S.SelectedItem) + (direction == SelectionDirection::Down ? 1 : ItemCount - 1)) % ItemCount;
  S.SelectedItem = Items[index].Code;
  S.SelectionRow = Items[index].Row;
}

// Mode 1 file spec, 2 send-list name, 3 report location, 4 rate.
void EditSetting(Program& P, DefaultsScreen& S, int Mode) {
  Console& C = P.Screen;
  S.SettingsEdited = true;
  OpenPromptPanel(C);
  switch (Mode) {
    case 1:
      WritePrompt(C, 20, PromptRow, "Enter Default FileSpec (20 Position)");
      EditName(P, P.Settings.FileSpec);
      break;
    case 2:
      WritePrompt(C, 19, PromptRow, "Enter Send List FileName (20 Position)");
      WritePrompt(C, 24, 23, "Or <Enter> For No Send List");
      EditName(P, P.Settings.SendListName);
      break;
    case 3: ChooseReportLocation(P); break;
    case 4:
      WritePrompt(C, 20, PromptRow, "Enter New Characters Per Second Rate");
      EditRate(P);
      break;
    default: break;
  }
  FullScreen(C);
  C.MoveCursor(S.SelectionColumn, S.SelectionRow);
  SetColors(C, 0, 11);
  C.WriteText(std::string(ValueWidth, ' '));
  DrawHighlight(P, S);
}
}  // namespace

void EditDefaults(Program& P) {
  Console& C = P.Screen;
  DefaultsScreen S;
  S.SettingsEdited = false;
  LoadSettings(P);
  S.SelectionColumn = ValueColumn;
  S.SelectionRow = ContinueRow;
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
  for (const Item& item : Items) {
    if (item.Label == nullptr) continue;
    C.MoveCursor(LabelColumn, item.Row - PanelTop + 1);
    C.WriteText(item.Label);
  }
  FullScreen(C);
  for (const Item& item : Items) {
    if (item.Label == nullptr) continue;
    C.MoveCursor(ValueColumn, item.Row);
    item.WriteValue(P);
  }
  SetColors(C, 11, 0);
  C.MoveCursor(ValueColumn, ContinueRow);
  WriteItemValue(P, 'C');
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
      const Item& item = Items[IndexOf(S.SelectedItem)];
      if (item.Mode == 0) break;
      EditSetting(P, S, item.Mode);
    }
  }
  if (P.ConfigMissing || S.SettingsEdited) AskToSave(P);
  ShowTitleFrame(P, TitleMode::KeyHelp);
}
