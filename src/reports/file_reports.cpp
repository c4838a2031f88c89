// "SENDTIME.TXT" and the printed report: the same lines, with the printer's own rule and page breaks.

#include "console/primitives.h"
#include "platform/text_file.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "shared_screens/shared_screens.h"

namespace {
constexpr std::string_view HeaderLine = "Kelvanor                              v2.0                        By R. Velk";
static_assert(HeaderLine.size() == 76);
constexpr int RuleLength = 77;
constexpr char FileRule = '\xCD';  // the double horizontal line of code page 437, one byte
constexpr char PrinterRule = '=';
constexpr std::string_view FormFeedLine = "\f";
constexpr std::string_view TotalsIndent = "            ";
constexpr int EntryLinesPerPage = 55;
constexpr int NoticeRow = 10;
std::string TotalsLine(std::string_view label, const std::string& value) {
  std::string line(TotalsIndent);
  line += label;
  line += value;
  return line;
}

// The report's lines in order; putEntry writes each tagged entry's line (and the printer's form
// feeds).
template <typename Output, typename PutEntry>
void WriteReportLines(Program& P, Output& out, char rule, PutEntry&& putEntry) {
  const std::int16_t rate = P.Settings.CharsPerSecond;
  const std::string ruleLine(RuleLength, rule);
  out.WriteLine(HeaderLine);
  out.WriteLine(ruleLine);
  out.WriteLine();
  MinutesTotal TotalMinutes;
  WalkCatalogue(P, [&](const FileEntry& entry) {
    putEntry(entry);
    TotalMinutes.Add(EstimateMinutes(entry.Size, rate));
  });
  out.WriteLine();
  out.WriteLine();
  out.WriteLine(TotalsLine(TaggedCountLabel, WholeNumberField(P.TaggedCount, 10)));
  out.WriteLine(TotalsLine(TaggedBytesLabel, WholeNumberField(P.TaggedBytes, 10)));
  out.WriteLine(TotalsLine(TotalMinutesLabel, MinutesField(TotalMinutes.Value(), 10, 1) + " Minutes"));
  out.WriteLine();
  out.WriteLine(ruleLine);
}

// Sent to the terminal before the work starts, so that it shows while the report is written.
void ShowNotice(Program& P, int column, std::string_view notice) {
  SetColors(P.Screen, 1, 143);  // blinking white on blue
  P.Screen.MoveCursor(column, NoticeRow);
  P.Screen.WriteText(notice);
  P.Screen.Present();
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
  // Its length is known ahead, give or take a few lines.
  if (P.TaggedCount > 0)
    report.Reserve(std::uint64_t{static_cast<std::uint32_t>(P.TaggedCount)} * EntryFormatter::ShortestReportLine);
  ShowNotice(P, 29, "Now Writing SENDTIME.TXT");
  const EntryFormatter fields(P.Settings.CharsPerSecond);
  // Built straight into the file's buffer.
  WriteReportLines(P, report, FileRule, [&](const FileEntry& entry) {
    char* const line = report.Room(EntryFormatter::ReportLineRoom(entry));
    report.Advance(static_cast<std::size_t>(fields.PutReportLine(line, entry) - line));
  });
  report.Flush();
  report.Close();
}

void PrintTimeReport(Program& P) {
  FullScreen(P.Screen);
  ShowTitleFrame(P, TitleMode::Plain);
  int PageLineCount = 0;
  ShowNotice(P, 33, "Now Printing Results");
  PrinterChannel& printer = P.PrinterDevice;
  const EntryFormatter fields(P.Settings.CharsPerSecond);
  std::string line;
  WriteReportLines(P, printer, PrinterRule, [&](const FileEntry& entry) {
    // Each line one write of its own.
    const std::size_t room = EntryFormatter::ReportLineRoom(entry);
    if (line.size() < room) line.resize(room);
    printer.Write(std::string_view(line.data(),
                                   static_cast<std::size_t>(fields.PutReportLine(line.data(), entry) - line.data())));
    if (++PageLineCount == EntryLinesPerPage) {
      printer.WriteLine(FormFeedLine);
      PageLineCount = 1;
    }
  });
  printer.WriteLine(FormFeedLine);
  printer.FinishJob();
}
