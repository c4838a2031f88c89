// A program on the scripted backend whose current directory is a fresh temporary one, and the
// key scripts the defaults screen is driven by.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/primitives.h"
#include "defaults/defaults.h"
#include "shared_screens/shared_screens.h"
#include "support/screen_test.h"
#include "support/temp_directory.h"

// The file the built-in Settings are saved as: 65 bytes.
inline const std::string DefaultsFileBytes =
    "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";
// A file whose values differ from the built-in ones.
inline const std::string PresentFile =
    "FILESPEC=C:\\DL\\*.ZIP\r\nTAGFILE =FILES.LST\r\nREPLOC  =PRINTER\r\nMYCPS   =1440\r\n";

class DefaultsTest : public ScreenTest {
 protected:
  InTempDirectory Here{"defaults"};
  const std::filesystem::path& Dir = Here.Path();

  static void WriteFile(const std::string& bytes, const std::string& name = "KELVANOR.CFG") { WriteBytes(name, bytes); }
  static std::string ReadFile(const std::string& name = "KELVANOR.CFG") { return FileBytes(name); }
};

// A script step: a character code, or a key without a character.
struct Scan {
  std::uint8_t Code;
};
struct Step {
  Step(char c) : Code(static_cast<std::uint8_t>(c)) {}  // NOLINT: scripts are written as lists
  Step(Scan s) : Code(0), ScanCode(s.Code) {}           // NOLINT
  std::uint8_t Code;
  std::uint8_t ScanCode = 0;
};
using Script = std::vector<Step>;

inline Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Script Typed(std::string_view text) {
  Script s;
  for (char c : text) s.push_back(c);
  return s;
}
inline const Script Enter{'\r'};
constexpr std::uint8_t Up = 72, Down = 80, Left = 75, Right = 77;

// From "Continue" to an item and back, by the shortest way.
inline Script ToItem(char item) {
  switch (item) {
    case 'D': return {Scan{Down}};
    case 'F': return {Scan{Down}, Scan{Down}};
    case 'R': return {Scan{Up}, Scan{Up}};
    case 'B': return {Scan{Up}};
    default: return {};
  }
}
inline Script BackFrom(char item) {
  switch (item) {
    case 'D': return {Scan{Up}};
    case 'F': return {Scan{Up}, Scan{Up}};
    case 'R': return {Scan{Down}, Scan{Down}};
    case 'B': return {Scan{Down}};
    default: return {};
  }
}

class DefaultsScreenTest : public DefaultsTest {
 protected:
  void Play(const Script& script) {
    for (const Step& s : script) {
      if (s.Code == 0) {
        Keys.PressScan(s.ScanCode);
      } else {
        Keys.PressCode(s.Code);
      }
    }
  }
  // Runs the stage from the title frame of the main sequence until the script runs out.
  void RunUntilKeysRunOut(const Script& script) {
    FullScreen(P.Screen);
    ShowTitleFrame(P, TitleMode::Plain);
    Play(script);
    EXPECT_THROW(EditDefaults(P), ScriptExhausted);
  }
  // Runs the stage to its end; the exit code, or -1 when it returned.
  int RunToTheEnd(const Script& script) {
    FullScreen(P.Screen);
    ShowTitleFrame(P, TitleMode::Plain);
    Play(script);
    const int code = ExitCodeOf([&] { EditDefaults(P); });
    EXPECT_EQ(Keys.KeysLeft(), 0u) << "every key of the script is read";
    return code;
  }
};
