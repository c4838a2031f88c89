// "KELVANOR.CFG": four lines whose meaning comes from their position, a value from column 10.
#include <cctype>
#include <string>
#include <string_view>

#include "defaults/defaults.h"
#include "defaults/rate_text.h"
#include "platform/dir_search.h"
#include "platform/text_file.h"
#include "state/program.h"

namespace {
constexpr const char* ConfigFileName = "KELVANOR.CFG";
constexpr std::size_t ConfigLineLength = 40;
constexpr std::size_t ValueColumn = 10;
// How many columns from column 10 each value is read from.
constexpr std::size_t NameWidth = 20, ReportWidth = 7, RateWidth = 4;

// The file of exactly that name when there is one; otherwise the first that differs only in letter
// case, whose name on disk is the one read and rewritten, so a second file never appears beside
// it. Empty when absent.
std::string FindConfigFile() {
  MatchRecord match;
  std::string found;
  for (FindFirstMatch(ConfigFileName, AttributeNone, match); SearchStatus(match) == 0; FindNextMatch(match)) {
    if (match.Name == ConfigFileName) return match.Name;
    if (found.empty()) found = match.Name;
  }
  return found;
}

std::string_view ValueOf(std::string_view line, std::size_t width) {
  if (line.size() < ValueColumn) return {};
  return line.substr(ValueColumn - 1, width);
}

// A decimal value in columns 10-13 (digits alone, or a minus and digits) goes on with the digits
// right after it, up to five digits in all, so that every rate the writer saves comes back whole.
// Anything else is read from the four columns alone.
std::int16_t RateOf(std::string_view line) {
  std::string text(ValueOf(line, RateWidth));
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const bool decimal = text.size() > sign && text.find_first_not_of("0123456789", sign) == std::string::npos;
  if (decimal) {
    std::size_t digits = text.size() - sign;
    for (std::size_t i = ValueColumn - 1 + RateWidth; i < line.size() && digits < 5; ++i, ++digits) {
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) break;
      text += line[i];
    }
  }
  const std::optional<std::int64_t> rate = ConvertRateText(text);
  if (!rate || *rate < -32768 || *rate > 32767) return 0;
  return static_cast<std::int16_t>(*rate);
}
}  // namespace

void LoadSettings(Program& P) {
  P.ConfigMissing = false;
  const std::string name = FindConfigFile();
  SettingsRecord& S = P.Settings;
  if (name.empty()) {
    P.ConfigMissing = true;
    S.SendListName = "FILES.LST";
    S.FileSpec = "*.*";
    S.ReportLocation = "SCREEN";
    S.CharsPerSecond = 234;
    return;
  }
  TextFile file(P.Io);
  file.OpenForReading(name);
  Text<ConfigLineLength> ConfigLine(file.ReadLine(ConfigLineLength));
  S.FileSpec = ValueOf(ConfigLine, NameWidth);
  ConfigLine = file.ReadLine(ConfigLineLength);
  S.SendListName = ValueOf(ConfigLine, NameWidth);
  ConfigLine = file.ReadLine(ConfigLineLength);
  S.ReportLocation = ValueOf(ConfigLine, ReportWidth);
  ConfigLine = file.ReadLine(ConfigLineLength);
  S.CharsPerSecond = RateOf(ConfigLine);
  file.Close();
}

void SaveSettings(Program& P) {
  std::string name = FindConfigFile();
  if (name.empty()) name = ConfigFileName;
  const SettingsRecord& S = P.Settings;
  TextFile file(P.Io);
  file.OpenForWriting(name);
  file.Write("FILESPEC=");
  file.WriteLine(S.FileSpec);
  file.Write("TAGFILE =");
  file.WriteLine(S.SendListName);
  file.Write("REPLOC  =");
  file.WriteLine(S.ReportLocation);
  file.Write("MYCPS   =");
  file.WriteLine(std::to_string(S.CharsPerSecond));
  file.Flush();
  file.Close();
}
