// The fixed order of the stages: one pass from the about screen to the exit screen.
#include "defaults/defaults.h"
#include "reports/reports.h"
#include "selection/selection.h"
#include "shell/program.h"
#include "shell/shell.h"

void RunProgram(Program& P) {
  P.PrinterDevice.Open(P.Io, "LPT1");
  ShowAboutScreen(P, 1);
  P.TaggedBytes = 0;
  P.TaggedCount = 0;
  ShowTitleFrame(P, 1);
  EditDefaults(P);
  PromptSearchSpec(P, P.Settings.FileSpec == "NONE" ? 'N' : 'I');
  BuildCatalogue(P);
  BrowseCatalogue(P);
  if (P.Settings.ReportLocation == "SCREEN") ShowScreenReport(P);
  if (P.Settings.ReportLocation == "FILE") WriteTimeReport(P);
  if (P.Settings.ReportLocation == "PRINTER") PrintTimeReport(P);
  if (P.Settings.SendListName != "NONE") WriteSendList(P);
  ShowAboutScreen(P, 2);
  __builtin_unreachable();
}
