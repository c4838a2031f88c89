// The Settings' home between runs ("KELVANOR.CFG") and the "Your Defaults" screen that edits them.
#pragma once

struct Program;

// The defaults screen's own state; it lives only while EditDefaults runs.
struct DefaultsScreen {
  char SelectedItem = 'C';  // item codes D, F, R, B, C from the top
  int SelectionColumn = 41;
  int SelectionRow = 14;
  bool SettingsEdited = false;
};

enum class SelectionDirection { Up, Down };

// Fills P.Settings from the configuration file, or with the built-in values when it is absent
// (P.ConfigMissing true). Failures are left in PendingIoError.
void LoadSettings(Program& P);
// Writes all four Settings to the configuration file, creating or emptying it.
void SaveSettings(Program& P);

// The whole defaults stage; returns with the title frame in browse mode, or ends the program on Esc.
void EditDefaults(Program& P);
void MoveSelection(Program& P, DefaultsScreen& S, SelectionDirection direction);
// Mode 1 file spec, 2 send-list name, 3 report location, 4 rate.
void EditSetting(Program& P, DefaultsScreen& S, int Mode);
void WriteItemValue(Program& P, char item);
