// Shared fixture for screen tests: a program on the scripted backend, and cell checks that print
// the whole screen when they fail.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/scripted_backend.h"
#include "platform/program_exit.h"
#include "state/program.h"

struct Colours {
  int Fg;
  int Bg;
  bool Blink = false;
};

class ScreenTest : public ::testing::Test {
 protected:
  ScriptedBackend Keys;
  Program P{Keys};

  const Grid& G() const { return P.Screen.Screen(); }

  // The codes of a run of cells at screen coordinates.
  ::testing::AssertionResult HasText(int column, int row, std::string_view text) const {
    const std::string got = CellCodes(G(), column, row, static_cast<int>(text.size()));
    if (got == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at column " << column << ", row " << row << ": expected \"" << text
                                         << "\", got \"" << got << "\"\n"
                                         << DumpScreen(G());
  }

  ::testing::AssertionResult HasColours(int column, int row, int length, Colours c) const {
    for (int i = 0; i < length; ++i) {
      const Cell& cell = G().At(column + i, row);
      if (cell.Fg != c.Fg || cell.Bg != c.Bg || cell.Blink != c.Blink) {
        return ::testing::AssertionFailure()
               << "cell " << column + i << "," << row << " is " << int(cell.Fg) << "/" << int(cell.Bg)
               << (cell.Blink ? "*" : "") << ", expected " << c.Fg << "/" << c.Bg << (c.Blink ? "*" : "") << "\n"
               << DumpScreen(G());
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Runs a stage and returns the exit code it ended with, or -1 when it returned.
  template <typename Stage>
  int ExitCodeOf(Stage&& stage) {
    try {
      stage();
    } catch (const ProgramExit& end) {
      return end.Code;
    }
    return -1;
  }
};
