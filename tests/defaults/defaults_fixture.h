// A program on the scripted backend whose current directory is a fresh temporary one.
#pragma once

#include <filesystem>
#include <string>

#include "support/screen_test.h"
#include "support/temp_directory.h"

// The file the built-in Settings are saved as: 65 bytes.
inline const std::string DefaultsFileBytes =
    "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";

class DefaultsTest : public ScreenTest {
 protected:
  InTempDirectory Here{"defaults"};
  const std::filesystem::path& Dir = Here.Path();

  // Blank cells show only their background.
  ::testing::AssertionResult HasBackground(int column, int row, int length, int bg) const {
    for (int i = 0; i < length; ++i) {
      if (G().At(column + i, row).Bg != bg) {
        return ::testing::AssertionFailure() << "cell " << column + i << "," << row << " has background "
                                             << int(G().At(column + i, row).Bg) << ", expected " << bg << "\n"
                                             << DumpScreen(G());
      }
    }
    return ::testing::AssertionSuccess();
  }

  static void WriteFile(const std::string& bytes, const std::string& name = "KELVANOR.CFG") { WriteBytes(name, bytes); }
  static std::string ReadFile(const std::string& name = "KELVANOR.CFG") { return FileBytes(name); }
};
