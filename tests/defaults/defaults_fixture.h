// A program on the scripted backend whose current directory is a fresh temporary one.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/screen_test.h"

// The file the built-in Settings are saved as: 65 bytes.
inline const std::string DefaultsFileBytes =
    "FILESPEC=*.*\r\nTAGFILE =FILES.LST\r\nREPLOC  =SCREEN\r\nMYCPS   =234\r\n";

class DefaultsTest : public ScreenTest {
 protected:
  void SetUp() override {
    static int serial = 0;
    Dir = std::filesystem::temp_directory_path() /
          ("kelvanor-defaults-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    Old = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
  }
  void TearDown() override {
    std::filesystem::current_path(Old);
    std::filesystem::remove_all(Dir);
  }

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

  static void WriteFile(const std::string& bytes, const std::string& name = "KELVANOR.CFG") {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& name = "KELVANOR.CFG") {
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::filesystem::path Dir;
  std::filesystem::path Old;
};
