// "SENDTIME.TXT" and the printed report: the same lines, with the printer's own rule and page breaks.
#include <algorithm>
#include <cstring>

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
constexpr char EntryIndent[] = "           ";
constexpr int EntryLinesPerPage = 55;
constexpr int NoticeRow = 10;
std::string TotalsLine(std::string_view label, const std::string& value) {
  std::string line(TotalsIndent);
  line += label;
  line += value;
  return line;
}

// Eight bytes at a time: this runs for every line of the report.
bool IsAscii(std::string_view name) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    high |= word;
  }
  for (; i < name.size(); ++i) high |= static_cast<unsigned char>(name[i]);
  return (high & 0x8080808080808080) == 0;
}

// The code page 437 form of a name is never longer than the host's bytes.
std::size_t LineRoom(const FileEntry& entry) {
  return sizeof EntryIndent - 1 + std::max(entry.Name().size(), NameCells) + EntryFieldsRoom + 2;
}

// An entry line, CR LF included, at out (which has LineRoom bytes); returns its end.
char* PutEntryLine(char* out, const FileEntry& entry, std::int16_t CharsPerSecond) {
  // An ASCII name is its own code page 437 form; only other names need converting.
  std::string converted;
  std::string_view name = entry.Name();
  if (!IsAscii(name)) name = converted = ReportName(name);
  std::memcpy(out, EntryIndent, sizeof EntryIndent - 1);
  out += sizeof EntryIndent - 1;
  if (name.size() == NameCells) {
    // The usual case, a name the catalogue padded: copied with its length known.
    std::memcpy(out, name.data(), NameCells);
    out += NameCells;
  } else {
    out = std::copy(name.begin(), name.end(), out);
    if (name.size() < NameCells) out = std::fill_n(out, NameCells - name.size(), ' ');
  }
  out = PutEntryFields(out, {}, entry.Size, CharsPerSecond);
  *out++ = '\r';
  *out++ = '\n';
  return out;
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
  ShowNotice(P, 29, "Now Writing SENDTIME.TXT");
  const std::int16_t rate = P.Settings.CharsPerSecond;
  // Built straight into the file's buffer.
  WriteReportLines(P, report, FileRule, [&](const FileEntry& entry) {
    char* const line = report.Room(LineRoom(entry));
    report.Advance(static_cast<std::size_t>(PutEntryLine(line, entry, rate) - line));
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
  const std::int16_t rate = P.Settings.CharsPerSecond;
  std::string line;
  WriteReportLines(P, printer, PrinterRule, [&](const FileEntry& entry) {
    // Each line one write of its own.
    if (line.size() < LineRoom(entry)) line.resize(LineRoom(entry));
    printer.Write(
        std::string_view(line.data(), static_cast<std::size_t>(PutEntryLine(line.data(), entry, rate) - line.data())));
    if (++PageLineCount == EntryLinesPerPage) {
      printer.WriteLine(FormFeedLine);
      PageLineCount = 1;
    }
  });
  printer.WriteLine(FormFeedLine);
  printer.FinishJob();
}
