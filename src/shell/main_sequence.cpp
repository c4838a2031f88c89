// The fixed order of the stages: one pass from the about screen to the exit screen.
#include "shell/main_sequence.h"

#include "defaults/defaults.h"
#include "reports/reports.h"
#include "selection/selection.h"
#include "shared_screens/shared_screens.h"
#include "state/program.h"

void RunProgram(Program& P) {
  P.PrinterDevice.Open(P.Io, "LPT1");
  ShowAboutScreen(P);
  P.TaggedBytes = 0;
  P.TaggedCount = 0;
  ShowTitleFrame(P, TitleMode::Plain);
  EditDefaults(P);
  PromptSearchSpec(P, P.Settings.FileSpec == "NONE" ? 'N' : 'I');
  BuildCatalogue(P);
  BrowseCatalogue(P);
  if (P.Settings.ReportLocation == "SCREEN") ShowScreenReport(P);
  if (P.Settings.ReportLocation == "FILE") WriteTimeReport(P);
  if (P.Settings.ReportLocation == "PRINTER") PrintTimeReport(P);
  if (P.Settings.SendListName != "NONE") WriteSendList(P);
  ShowExitScreen(P);
}
