// Key reads and line entry as tables of key scripts and results.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "support/screen_test.h"

namespace {

using InputTest = ScreenTest;

// A script step: a character code, or a key without a character (its scan code).
struct Scan {
  // A type of its own, because a character code is also a std::uint8_t and the variant could not
  // tell the two apart by type.
  std::uint8_t Code;
};
using Step = std::variant<std::uint8_t, Scan>;

void Play(ScriptedBackend& keys, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (const auto* code = std::get_if<std::uint8_t>(&s)) {
      keys.PressCode(*code);
    } else {
      keys.PressScan(std::get<Scan>(s).Code);
    }
  }
}

// The cast keeps codes above 127 positive where char is signed, and makes each step a character,
// not a scan code.
std::vector<Step> Typed(std::string_view text) {
  std::vector<Step> steps;
  for (char c : text) steps.push_back(static_cast<std::uint8_t>(c));
  return steps;
}

// Joins scripts, so that a case reads as typed text with control codes in between. The left side
// is taken by value and extended, which leaves the caller's vector as it was.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(InputTest, ReadKeyCodeLeavesTheScanCodeForTheNextCall) {
  Keys.PressScan(80);
  Keys.Type("a");
  EXPECT_EQ(P.Screen.ReadKeyCode(), 0);
  EXPECT_EQ(Keys.KeysLeft(), 1u);  // the scan code comes at once, without a key wait
  EXPECT_EQ(P.Screen.ReadKeyCode(), 80);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 'a');
}

// Each case plays its keys and must use up all of them, even those beyond the limit. In the third
// case "abc" loses c to code 8, gains d, loses it to code 19 and gains e, which gives "abe". The
// length asked for is not the only limit: a request for 200 still returns 126.
TEST_F(InputTest, ReadInputLineRules) {
  const std::vector<Step> enter{std::uint8_t{13}};
  struct Case {
    const char* What;
    std::vector<Step> Keys;
    std::size_t N;
    std::string Result;
  };
  const std::vector<Case> cases = {
      {"plain line", Typed("hello") + enter, 20, "hello"},
      {"first n characters", Typed("abcdefghijklmnopqrstuvwxyz1234") + enter, 20, "abcdefghijklmnopqrst"},
      {"backspace and 19 remove the last",
       Typed("abc") + std::vector<Step>{std::uint8_t{8}} + Typed("d") + std::vector<Step>{std::uint8_t{19}} +
           Typed("e") + enter,
       20, "abe"},
      {"Esc and 1 remove everything",
       Typed("abc") + std::vector<Step>{std::uint8_t{27}} + Typed("xy") + std::vector<Step>{std::uint8_t{1}} +
           Typed("z") + enter,
       20, "z"},
      {"rub-out with nothing typed does nothing",
       std::vector<Step>{std::uint8_t{8}, std::uint8_t{27}} + Typed("q") + enter, 20, "q"},
      {"keys without a character enter nothing",
       Typed("a") + std::vector<Step>{Scan{72}, Scan{80}} + Typed("b") + enter, 20, "ab"},
      {"other control codes are ignored",
       Typed("a") + std::vector<Step>{std::uint8_t{9}, std::uint8_t{2}} + Typed("b") + enter, 20, "ab"},
      {"codes 128 to 255 are characters", std::vector<Step>{std::uint8_t{130}, std::uint8_t{255}} + enter, 20,
       "\x82\xFF"},
      {"the line holds 126 characters", Typed(std::string(130, 'x')) + enter, 200, std::string(126, 'x')},
      {"4 brings back removed characters one by one",
       Typed("abcd") + std::vector<Step>{std::uint8_t{8}, std::uint8_t{8}, std::uint8_t{4}} + enter, 20, "abc"},
      {"6 brings back all removed characters",
       Typed("abcd") + std::vector<Step>{std::uint8_t{27}, std::uint8_t{6}} + Typed("e") + enter, 20, "abcde"},
      {"rate field keeps 8", Typed("1234567890") + enter, 8, "12345678"},
  };
  // The cases run one after another on the same console, so a line entered in one is still there
  // to be recalled in the next.
  for (const Case& c : cases) {
    Play(Keys, c.Keys);
    EXPECT_EQ(P.Screen.ReadInputLine(c.N), c.Result) << c.What;
    EXPECT_EQ(Keys.KeysLeft(), 0u) << c.What;
  }
}

// Recall works by position. J takes the place of H, and code 6 brings back the rest from the
// second character on, "ELLO". In the last read each code 4 brings back a single character, J and
// then E.
TEST_F(InputTest, ReEntryRecallsThePreviousLineUpToItsEnd) {
  Keys.Type("HELLO\r");
  EXPECT_EQ(P.Screen.ReadInputLine(20), "HELLO");
  Keys.Type("J");
  Keys.PressCode(6);
  Keys.PressCode(13);
  EXPECT_EQ(P.Screen.ReadInputLine(20), "JELLO");
  Keys.PressCode(4);
  Keys.PressCode(4);
  Keys.PressCode(13);
  EXPECT_EQ(P.Screen.ReadInputLine(20), "JE");
}

// The first read returns 0 and leaves 72 waiting. If line entry did not drop it, the last read
// would return 72 instead of z. The rub-out must also clear the echoed b, hence the blanks after
// the a.
TEST_F(InputTest, LineEntryEchoesDropsAPendingScanCodeAndEndsTheLine) {
  Keys.PressScan(72);
  Keys.Type("ab\b");
  Keys.PressCode(13);
  Keys.Type("z");
  EXPECT_EQ(P.Screen.ReadKeyCode(), 0);  // leaves 72 pending
  P.Screen.SetWindow(1, 1, 80, 2);
  P.Screen.MoveCursor(1, 2);
  EXPECT_EQ(P.Screen.ReadInputLine(20), "a");
  // The echo stood on the window's last row, so the line end scrolled it up.
  EXPECT_TRUE(HasText(1, 1, "a  "));
  EXPECT_EQ(P.Screen.CursorRow(), 2);
  EXPECT_EQ(P.Screen.CursorColumn(), 1);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 'z') << "the scan code is gone with the line entry";
}

// The failed line read takes no key from the buffer: the x typed before it is still there for
// ReadKeyCode. Writes are held back by the same error, so the text never reaches the grid.
TEST_F(InputTest, PendingIoErrorMakesLineReadsEmptyButNotKeyReads) {
  P.Io.PendingIoError = 101;
  Keys.Type("x");
  EXPECT_EQ(P.Screen.ReadInputLine(20), "");
  EXPECT_EQ(P.Screen.ReadKeyCode(), 'x');
  P.Screen.WriteText("text");
  EXPECT_TRUE(HasText(1, 1, "    "));
}

// Each round needs a new backend and program, since the break key ends the one it meets. The echo
// stands where the cursor was, at (5, 3), and the cursor then moves to the next row. Keys typed
// after the break are thrown away as well.
TEST_F(InputTest, BreakKeyEchoesAndEndsWith255AtTheNextReadOrWrite) {
  for (int where = 0; where < 3; ++where) {
    ScriptedBackend keys;
    Program p(keys);
    p.Screen.MoveCursor(5, 3);
    keys.PressBreak();
    keys.Type("ignored");
    // Stays -1 if no ProgramExit is thrown, so a break that goes unnoticed fails the check below.
    int code = -1;
    try {
      if (where == 0) p.Screen.ReadKeyCode();
      if (where == 1) p.Screen.WriteText("x");
      if (where == 2) p.Screen.ReadInputLine(20);
    } catch (const ProgramExit& end) {
      code = end.Code;
    }
    EXPECT_EQ(code, 255) << where;
    EXPECT_EQ(CellCodes(p.Screen.Screen(), 5, 3, 3), "^C ") << where;
    EXPECT_EQ(p.Screen.CursorRow(), 4) << where;
    EXPECT_EQ(keys.KeysLeft(), 0u) << "the keyboard buffer is emptied";
  }
}

// Only the 700 Hz tone reaches the backend; the one of 18 Hz leaves no trace in the list.
TEST_F(InputTest, ToneBelowNineteenHertzIsIgnoredAndWaitsPresentFirst) {
  P.Screen.StartTone(18);
  P.Screen.StartTone(700);
  // Counted after the tones and just before the wait, so that the one extra update can only come
  // from WaitMs or StopTone.
  const int before = Keys.Presents;
  P.Screen.WaitMs(50);
  P.Screen.StopTone();
  EXPECT_EQ(Keys.Tones, std::vector<unsigned>{700});
  EXPECT_EQ(Keys.Sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});
  EXPECT_EQ(Keys.Presents, before + 1);
  EXPECT_FALSE(Keys.ToneOn);
}

}  // namespace
