// "SENDTIME.TXT" and the printed report: the same lines, with the printer's own rule and page breaks.
#include "console/primitives.h"
#include "platform/text_file.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "selection/host_names.h"
#include "shared_screens/shared_screens.h"

namespace {
constexpr std::string_view HeaderLine = "Kelvanor                              v2.0                        By R. Velk";
static_assert(HeaderLine.size() == 76);
constexpr int RuleLength = 77;
constexpr char FileRule = '\xCD';  // the double horizontal line of code page 437, one byte
constexpr char PrinterRule = '=';
constexpr std::string_view FormFeedLine = "\f";
constexpr std::string_view TotalsIndent = "            ";
constexpr std::string_view EntryIndent = "           ";
constexpr int EntryLinesPerPage = 55;

std::string TotalsLine(std::string_view label, const std::string& value) {
  std::string line(TotalsIndent);
  line += label;
  line += value;
  return line;
}

// The report's lines in order; PageBreak runs after each entry line (the printer's form feeds).
template <typename Output, typename PageBreak>
void WriteReportLines(Program& P, Output& out, char rule, PageBreak&& pageBreak) {
  const std::string ruleLine(RuleLength, rule);
  out.WriteLine(HeaderLine);
  out.WriteLine(ruleLine);
  out.WriteLine();
  MinutesTotal TotalMinutes(P.Settings.CharsPerSecond);
  WalkCatalogue(P, [&](const FileEntry& entry) {
    const std::optional<double> EntryMinutes = EstimateMinutes(entry.Size, P.Settings.CharsPerSecond);
    out.WriteLine(std::string(EntryIndent) + EntryFields(ReportName(entry.Name), entry.Size, EntryMinutes));
    pageBreak();
    TotalMinutes.Add(EntryMinutes);
  });
  out.WriteLine();
  out.WriteLine();
  out.WriteLine(TotalsLine(TaggedCountLabel, WholeNumberField(P.TaggedCount, 10)));
  out.WriteLine(TotalsLine(TaggedBytesLabel, WholeNumberField(P.TaggedBytes, 10)));
  out.WriteLine(TotalsLine(TotalMinutesLabel, MinutesField(TotalMinutes.Value(), 10, 1) + " Minutes"));
  out.WriteLine();
  out.WriteLine(ruleLine);
}

void ShowNotice(Program& P, int column, std::string_view notice) {
  SetColors(P.Screen, 1, 143);  // blinking white on blue
  P.Screen.MoveCursor(column, 10);
  P.Screen.WriteText(notice);
}
}  // namespace

void WriteTimeReport(Program& P) {
  TextFile report(P.Io);
  WriteTimeReport(P, report);
}

void WriteTimeReport(Program& P, TextFile& report) {
  FullScreen(P.Screen);
  ShowTitleFrame(P, TitleMode::Plain);
  report.OpenForWriting(TimeReportName);
  ShowNotice(P, 29, "Now Writing SENDTIME.TXT");
  WriteReportLines(P, report, FileRule, [] {});
  report.Flush();
  report.Close();
}

void PrintTimeReport(Program& P) {
  FullScreen(P.Screen);
  ShowTitleFrame(P, TitleMode::Plain);
  int PageLineCount = 0;
  ShowNotice(P, 33, "Now Printing Results");
  PrinterChannel& printer = P.PrinterDevice;
  WriteReportLines(P, printer, PrinterRule, [&] {
    if (++PageLineCount == EntryLinesPerPage) {
      printer.WriteLine(FormFeedLine);
      PageLineCount = 1;
    }
  });
  printer.WriteLine(FormFeedLine);
  printer.FinishJob();
}
