// The Settings' home between runs ("KELVANOR.CFG") and the "Your Defaults" screen that edits them.
#pragma once

struct Program;

// Fills P.Settings from the configuration file, or with the built-in values when it is absent
// (P.ConfigMissing true). Failures are left in PendingIoError.
void LoadSettings(Program& P);
// Writes all four Settings to the configuration file, creating or emptying it.
void SaveSettings(Program& P);

// The whole defaults stage; returns with the title frame in browse mode, or ends the program on Esc.
void EditDefaults(Program& P);
