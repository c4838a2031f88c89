// Reading and writing "KELVANOR.CFG": tables of file contents and the Settings they give.
#include <gtest/gtest.h>

#include <filesystem>

#include "defaults/defaults.h"
#include "defaults_fixture.h"
#include "support/directory_order.h"

namespace fs = std::filesystem;

namespace {

using ConfigFile = DefaultsTest;

// Checks LoadSettings and SaveSettings on the four-line settings file, using files in a temporary
// current directory. The reading tests write bytes, load them and compare the result with a
// Loaded, a plain copy of the four settings that can be compared and printed. The saving tests go
// the other way and compare the bytes on disk. One Program serves a whole test, so some loops put
// stale or empty values in it before a load. The last tests settle which directory entry is taken
// as the file when its spelling or kind varies, and what a failed save leaves behind.
struct Loaded {
  std::string FileSpec, SendListName, ReportLocation;
  int CharsPerSecond;
  bool operator==(const Loaded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Loaded& l) {
  return out << '"' << l.FileSpec << "\", \"" << l.SendListName << "\", \"" << l.ReportLocation << "\", "
             << l.CharsPerSecond;
}

Loaded Fields(const Program& P) {
  return {P.Settings.FileSpec.str(), P.Settings.SendListName.str(), P.Settings.ReportLocation.str(),
          P.Settings.CharsPerSecond};
}

TEST_F(ConfigFile, ReaderTakesValuesByPositionAndWidth) {
  struct Case {
    const char* What;
    std::string Bytes;
    Loaded Want;
  };
  const std::string Lines123 = "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\n";
  const Case cases[] = {
      {"the defaults' file", DefaultsFileBytes, {"*.*", "FILES.LST", "SCREEN", 234}},
      {"two lines", "FILESPEC=A*.ZIP\r\nTAGFILE =SEND.LST\r\n", {"A*.ZIP", "SEND.LST", "", 0}},
      {"other keys",
       "filespec:C:\\DL\\*.ZIP\r\n12345678=X\r\nREPLOC   FILE\r\n--------- 960\r\n",
       {"C:\\DL\\*.ZIP", "X", "FILE", 960}},
      {"lower case kept",
       "FILESPEC=*.zip\r\nTAGFILE =files.lst\r\nREPLOC  =screen\r\nMYCPS   =234\r\n",
       {"*.zip", "files.lst", "screen", 234}},
      {"blanks kept",
       "FILESPEC= *.* \r\nTAGFILE =A B\r\nREPLOC  =FILE   x\r\nMYCPS   =234\r\n",
       {" *.* ", "A B", "FILE   ", 234}},
      {"short lines give empty values", "FILESPEC=\r\nTAGFILE\r\n\r\nMYCPS\r\n", {"", "", "", 0}},
      {"empty file", "", {"", "", "", 0}},
      {"20-character values, longer ones cut",
       "FILESPEC=ABCDEFGHIJKLMNOPQRST\r\nTAGFILE =C:\\COMM\\LISTS\\SEND.LSTXYZ\r\nREPLOC  =PRINTERS\r\n"
       "MYCPS   =9999\r\n",
       {"ABCDEFGHIJKLMNOPQRST", "C:\\COMM\\LISTS\\SEND.L", "PRINTER", 9999}},
      {"41-character line: its 41st character is skipped, not the next line",
       "FILESPEC=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\r\nTAGFILE =B.LST\r\nREPLOC  =FILE\r\nMYCPS   =120\r\n",
       {"ABCDEFGHIJKLMNOPQRST", "B.LST", "FILE", 120}},
      {"a much longer line",
       "FILESPEC=" + std::string(300, 'Q') + "\r\nTAGFILE =B.LST\r\nREPLOC  =FILE\r\nMYCPS   =120\r\n",
       {std::string(20, 'Q'), "B.LST", "FILE", 120}},
      {"LF line ends",
       "FILESPEC=*.*\nTAGFILE =FILES.LST\nREPLOC  =FILE\nMYCPS   =960\n",
       {"*.*", "FILES.LST", "FILE", 960}},
      {"CR line ends",
       "FILESPEC=*.*\rTAGFILE =FILES.LST\rREPLOC  =FILE\rMYCPS   =960\r",
       {"*.*", "FILES.LST", "FILE", 960}},
      {"CR CR LF is a line and an empty line",
       "FILESPEC=*.*\r\r\nTAGFILE =FILES.LST\r\nREPLOC  =FILE\r\n",
       {"*.*", "", "FILES.L", 0}},
      {"Ctrl-Z ends the input",
       "FILESPEC=*.*\r\nTAGFILE =FI\x1aLES.LST\r\nREPLOC  =FILE\r\nMYCPS   =960\r\n",
       {"*.*", "FI", "", 0}},
      {"no line end at the end", Lines123 + "MYCPS   =2400", {"*.*", "FILES.LST", "SCREEN", 2400}},
      {"a fifth line is never read",
       Lines123 + "MYCPS   =2400\r\nMYCPS   =1\r\n",
       {"*.*", "FILES.LST", "SCREEN", 2400}},
  };
  for (const Case& c : cases) {
    WriteFile(c.Bytes);
    // Both start at what the load has to change: the flag must turn false, and "stale" must go
    // even when the file has no third line.
    P.ConfigMissing = true;
    P.Settings.ReportLocation = "stale";
    LoadSettings(P);
    EXPECT_EQ(Fields(P), c.Want) << c.What;
    EXPECT_FALSE(P.ConfigMissing) << c.What;
    EXPECT_EQ(P.Io.PendingIoError, 0) << c.What;
  }
}

// Columns 10 to 13 are read as one number, so "12  " fails on its trailing blanks while " 12"
// gives 12, and "$1234" is cut to "$123", which is 291. A decimal with no sign or a minus runs on
// to five digits, so "-123456" gives -12345. Text that is no number, or a result outside -32768 to
// 32767, gives 0.
TEST_F(ConfigFile, RateIsReadFromColumnTenWithTheDigitsThatFollow) {
  struct Case {
    std::string Value;  // line 4 from column 10
    int Rate;
  };
  // clang-format off
  const Case cases[] = {
      {"234", 234},       {"12  ", 0},        {" 12", 12},        {"   7", 7},
      {"$1F", 31},        {"$fF", 255},       {"$7FF", 2047},     {"2400 baud", 2400},
      {"2400baud", 2400}, {"-12", -12},       {"+960", 960},      {"-", 0},
      {"$", 0},           {"+$1", 0},         {"12 3", 0},        {"1$", 0},
      {"", 0},            {"    ", 0},        {"abcd", 0},        {"$G", 0},
      {"0", 0},           {"0000", 0},        {"1234 5", 1234},
      // Only a decimal value goes on past column 13, up to five digits in all.
      {"14400", 14400},   {"32767", 32767},   {"32768", 0},       {"99999", 0},
      {"-1234", -1234},   {"-12345", -12345}, {"-32768", -32768}, {"-32769", 0},
      {"123456", 12345},  {"1440012", 14400}, {"-123456", -12345}, {"14400 x", 14400},
      {"00009", 9},       {"000099", 9},
      // Anything else is read from its four columns alone.
      {"$1234", 291},     {"$7FFF", 2047},    {" 1234", 123},     {"+1234", 123},
      {"   12345", 1},    {"1 23456", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The key and its '=' take nine characters, which puts the first character of Value in column
    // 10.
    WriteFile("FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\nMYCPS   =" + c.Value + "\r\n");
    LoadSettings(P);
    EXPECT_EQ(P.Settings.CharsPerSecond, c.Rate) << '"' << c.Value << '"';
  }
}

TEST_F(ConfigFile, AbsentFileGivesTheBuiltInValuesAndSavesAs65Bytes) {
  P.ConfigMissing = false;
  LoadSettings(P);
  EXPECT_TRUE(P.ConfigMissing);
  EXPECT_EQ(Fields(P), (Loaded{"*.*", "FILES.LST", "SCREEN", 234}));
  SaveSettings(P);
  EXPECT_EQ(ReadFile(), DefaultsFileBytes);
  // The four lines take 14, 20, 17 and 14 bytes with their CR LF.
  EXPECT_EQ(ReadFile().size(), 65u);
  EXPECT_EQ(P.Io.PendingIoError, 0);
}

// The values fit the reader's widths of 20, 20 and 7 characters, so nothing is cut on the way
// back. "-32768" is wider than four columns and comes back whole only because a decimal is read on
// past column 13.
TEST_F(ConfigFile, SavedValuesReadBackWhole) {
  struct Case {
    Loaded Saved;
    std::string Line4;
  };
  const Case cases[] = {
      {{"*.*", "FILES.LST", "SCREEN", 14400}, "MYCPS   =14400\r\n"},
      {{"*.*", "FILES.LST", "SCREEN", -1234}, "MYCPS   =-1234\r\n"},
      {{"*.*", "FILES.LST", "SCREEN", 32767}, "MYCPS   =32767\r\n"},
      {{"*.*", "FILES.LST", "SCREEN", -32768}, "MYCPS   =-32768\r\n"},
      {{"NONE", "NONE", "PRINTER", 0}, "MYCPS   =0\r\n"},
      {{"C:\\DOWNLOAD\\NEW\\*.ZI", "ABCDEFGHIJKLMNOPQRST", "FILE", 1}, "MYCPS   =1\r\n"},
      {{"", "", "", 960}, "MYCPS   =960\r\n"},
  };
  for (const Case& c : cases) {
    // The old file is longer than what is saved, so bytes left over from it would show in the
    // comparison below.
    WriteFile("a much longer file than the one that replaces it\r\n" + std::string(200, 'x'));
    P.Settings.FileSpec = c.Saved.FileSpec;
    P.Settings.SendListName = c.Saved.SendListName;
    P.Settings.ReportLocation = c.Saved.ReportLocation;
    // The cast loses nothing, since the rates listed lie within -32768 to 32767. A new case has to
    // stay in that range.
    P.Settings.CharsPerSecond = static_cast<std::int16_t>(c.Saved.CharsPerSecond);
    SaveSettings(P);
    EXPECT_EQ(ReadFile(), "FILESPEC=" + c.Saved.FileSpec + "\r\nTAGFILE =" + c.Saved.SendListName +
                              "\r\nREPLOC  =" + c.Saved.ReportLocation + "\r\n" + c.Line4);
    // Emptied so that the values compared below can only come from the file.
    P.Settings = SettingsRecord{};
    LoadSettings(P);
    EXPECT_EQ(Fields(P), c.Saved);
  }
  EXPECT_EQ(P.Io.PendingIoError, 0);
}

// "KELVANOR.CFG" with the letters of mask's bits in lower case.
std::string Spelling(unsigned mask) {
  std::string name = "KELVANOR.CFG";
  unsigned bit = 1;
  for (char& c : name) {
    // The dot uses up no bit, so the 11 letters take bits 0 to 10: mask 1 gives "kELVANOR.CFG",
    // mask 256 gives "KELVANOR.cFG" and mask 0 the exact name.
    if (c == '.') continue;
    if ((mask & bit) != 0) c = static_cast<char>(c - 'A' + 'a');
    bit <<= 1;
  }
  return name;
}

std::string FileNamed(const std::string& name) { return "FILESPEC=" + name + "\r\nTAGFILE =L.LST\r\n"; }

// The files, each holding its own name, in a directory that the host lists in the order wanted
// ("other" stands for a spelling other than the exact one, a different one each time). The host
// may list by hash, by creation or the reverse, so spellings and creation orders are tried until
// one fits. Empty when none does.
std::vector<std::string> CreateListedInOrder(const std::vector<std::string>& wanted) {
  // Masks run below 2048, one for each way to write 11 letters. The bound keeps the masks made by
  // adding 7 in that range, so they stay distinct and never reach 0, the exact name. For two
  // "other" entries, mask 1 gives the spellings of masks 1 and 8.
  for (unsigned mask = 1; mask + 7 * wanted.size() < 2048; ++mask) {
    std::vector<std::string> names = wanted;
    unsigned next = mask;
    for (std::string& name : names) {
      if (name == "other") name = Spelling(next), next += 7;
    }
    for (bool reverse : {false, true}) {
      // Empties the current directory before each try, so this may only run inside the fixture's
      // temporary one.
      for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[reverse ? names.size() - 1 - i : i];
        WriteBytes(name, FileNamed(name));
      }
      if (DirectoryOrder() == names) return names;
    }
  }
  return {};
}

TEST_F(ConfigFile, TheExactNameIsPreferredThenTheFirstOtherSpelling) {
  struct Case {
    const char* What;
    std::vector<std::string> Listed;  // "other" stands for some other spelling
    std::size_t Read;                 // index of the file read and rewritten
  };
  const Case cases[] = {
      {"the exact name after another spelling", {"other", "KELVANOR.CFG"}, 1},
      {"only another spelling", {"other"}, 0},
      {"two other spellings", {"other", "other"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<std::string> names = CreateListedInOrder(c.Listed);
    ASSERT_FALSE(names.empty()) << "no spellings that the host lists in this order";
    LoadSettings(P);
    EXPECT_FALSE(P.ConfigMissing);
    EXPECT_EQ(P.Settings.FileSpec, names[c.Read]);
    P.Settings.FileSpec = "SAVED";
    SaveSettings(P);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Searching with rfind from position 0 asks whether the file begins with that text. The file
      // that was read must now hold the saved value, and the others must still hold their own
      // names.
      EXPECT_EQ(ReadFile(names[i]).rfind(i == c.Read ? "FILESPEC=SAVED\r\n" : FileNamed(names[i]), 0), 0u) << names[i];
    }
    EXPECT_EQ(DirectoryOrder().size(), names.size()) << "no file beside them";
  }
}

TEST_F(ConfigFile, OnlyARegularFileIsPresent) {
  fs::create_directory("KELVANOR.CFG");
  LoadSettings(P);
  EXPECT_TRUE(P.ConfigMissing);
  EXPECT_EQ(P.Settings.SendListName, "FILES.LST");
  EXPECT_EQ(P.Io.PendingIoError, 0);
  // The directory has to go before a link can take its name.
  fs::remove("KELVANOR.CFG");

  WriteFile("FILESPEC=LINKED\r\n", "real.cfg");
  fs::create_symlink("real.cfg", "KELVANOR.CFG");
  LoadSettings(P);
  EXPECT_FALSE(P.ConfigMissing) << "a link to a regular file is that file";
  EXPECT_EQ(P.Settings.FileSpec, "LINKED");
}

// The directory counts as absent, so the load leaves no error and the 103 comes from the save
// alone. SaveSettings returns normally and leaves the code pending in P.Io.
TEST_F(ConfigFile, SaveOverADirectoryLeaves103) {
  fs::create_directory("KELVANOR.CFG");
  LoadSettings(P);
  SaveSettings(P);
  EXPECT_EQ(P.Io.PendingIoError, 103) << "the create fails (21); flush and close of a file not open leave 103";
  EXPECT_TRUE(fs::is_directory("KELVANOR.CFG"));
}

}  // namespace
