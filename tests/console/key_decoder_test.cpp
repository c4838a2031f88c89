// Terminal bytes to key codes, as tables: bytes in, codes out.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/screen_test.h"

// Failures show keys as codes.
static void PrintTo(const DecodedInput& in, std::ostream* os) {
  if (in.Break)
    *os << "break";
  else if (in.K.Code == 0)
    *os << "0/" << int(in.K.Scan);
  else
    *os << int(in.K.Code);
}

namespace {
using std::chrono::milliseconds;

DecodedInput Code(int code) { return DecodedInput{Key{static_cast<std::uint8_t>(code), 0}, false}; }
DecodedInput Scan(int scan) { return DecodedInput{Key{0, static_cast<std::uint8_t>(scan)}, false}; }
const DecodedInput Break{{}, true};

std::string Show(const std::vector<DecodedInput>& inputs) {
  std::string out;
  for (const DecodedInput& in : inputs) {
    if (in.Break)
      out += " break";
    else if (in.K.Code == 0)
      out += " 0/" + std::to_string(in.K.Scan);
    else
      out += " " + std::to_string(in.K.Code);
  }
  return out.empty() ? " (nothing)" : out;
}

std::vector<DecodedInput> TakeAll(KeyDecoder& decoder) {
  std::vector<DecodedInput> out;
  while (const std::optional<DecodedInput> in = decoder.Take()) out.push_back(*in);
  return out;
}

// Each chunk is one read from the terminal, the chunks following each other at once; then the
// input goes quiet.
std::vector<DecodedInput> Decode(const std::vector<std::string>& chunks) {
  KeyDecoder decoder;
  for (const std::string& chunk : chunks) decoder.Feed(chunk);
  decoder.Idle(KeyDecoder::EscWait);
  EXPECT_FALSE(decoder.Undecided()) << "still waiting after the quiet time";
  return TakeAll(decoder);
}

struct Case {
  std::vector<std::string> Chunks;
  std::vector<DecodedInput> Expected;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& chunk : c.Chunks) {
      shown += '[';
      for (unsigned char b : chunk) {
        static constexpr char Hex[] = "0123456789abcdef";
        shown += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b))
                                       : std::string{'\\', 'x', Hex[b >> 4], Hex[b & 15]};
      }
      shown += ']';
    }
    const std::vector<DecodedInput> got = Decode(c.Chunks);
    EXPECT_EQ(got, c.Expected) << "bytes " << shown << " gave" << Show(got) << ", expected" << Show(c.Expected);
  }
}

TEST(KeyDecoderTest, KeysWithACharacterGiveTheirCode) {
  Check({
      {{"a"}, {Code('a')}},
      {{"Z~ "}, {Code('Z'), Code('~'), Code(' ')}},
      {{"\r"}, {Code(13)}},
      {{"\n"}, {Code(13)}},
      {{"\x7f"}, {Code(8)}},
      {{"\b"}, {Code(8)}},
      {{"\t"}, {Code(9)}},
      {{"\x1b"}, {Code(27)}},
      {{"\x01\x04\x06\x13"}, {Code(1), Code(4), Code(6), Code(19)}},  // line entry's control keys
      {{std::string(1, '\0')}, {}},
      {{"\x03"}, {Break}},
      {{"a\x03"
        "b"},
       {Code('a'), Break, Code('b')}},
  });
}

TEST(KeyDecoderTest, CursorAndEditingKeysInEveryForm) {
  Check({
      // CSI and SS3 (application cursor mode); Shift leaves them plain.
      {{"\x1b[A", "\x1bOA", "\x1b[1;2A"}, {Scan(72), Scan(72), Scan(72)}},
      {{"\x1b[B", "\x1bOB", "\x1b[1;2B"}, {Scan(80), Scan(80), Scan(80)}},
      {{"\x1b[D", "\x1bOD", "\x1b[1;2D"}, {Scan(75), Scan(75), Scan(75)}},
      {{"\x1b[C", "\x1bOC", "\x1b[1;2C"}, {Scan(77), Scan(77), Scan(77)}},
      {{"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x1b[1;2H"}, {Scan(71), Scan(71), Scan(71), Scan(71), Scan(71)}},
      {{"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x1b[1;2F"}, {Scan(79), Scan(79), Scan(79), Scan(79), Scan(79)}},
      {{"\x1b[5~", "\x1b[5;2~"}, {Scan(73), Scan(73)}},
      {{"\x1b[6~", "\x1b[6;2~"}, {Scan(81), Scan(81)}},
      {{"\x1b[2~"}, {Scan(82)}},
      {{"\x1b[3~"}, {Scan(83)}},
      {{"\x1b[Z"}, {Scan(15)}},  // Shift-Tab
  });
}

// The PC's enhanced-keyboard codes, from the modifier parameter: 3 Alt, 5 Ctrl, 6 Ctrl-Shift,
// 7 Ctrl-Alt (Alt wins), 9 Meta (as Alt).
TEST(KeyDecoderTest, ModifiedCursorAndEditingKeys) {
  Check({
      {{"\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F", "\x1b[6;5~", "\x1b[1;5H", "\x1b[5;5~", "\x1b[1;5A", "\x1b[1;5B",
        "\x1b[2;5~", "\x1b[3;5~"},
       {Scan(115), Scan(116), Scan(117), Scan(118), Scan(119), Scan(132), Scan(141), Scan(145), Scan(146), Scan(147)}},
      {{"\x1b[1;3H", "\x1b[1;3A", "\x1b[5;3~", "\x1b[1;3D", "\x1b[1;3C", "\x1b[1;3F", "\x1b[1;3B", "\x1b[6;3~",
        "\x1b[2;3~", "\x1b[3;3~"},
       {Scan(151), Scan(152), Scan(153), Scan(155), Scan(157), Scan(159), Scan(160), Scan(161), Scan(162), Scan(163)}},
      {{"\x1bO5A", "\x1b[1;6C", "\x1b[1;7B", "\x1b[1;9A", "\x1b[1;4D"},
       {Scan(141), Scan(116), Scan(160), Scan(152), Scan(155)}},
      // No modifier at all, or one past the last, is no key.
      {{"\x1b[1;0Ax", "\x1b[1;17Ay", "\x1bO2;5Az"}, {Code('x'), Code('y'), Code('z')}},
  });
}

TEST(KeyDecoderTest, ModifiedFunctionKeys) {
  Check({
      {{"\x1b[1;2P", "\x1b[1;2Q", "\x1b[1;2R", "\x1b[1;2S", "\x1b[15;2~", "\x1b[17;2~", "\x1b[18;2~", "\x1b[19;2~",
        "\x1b[20;2~", "\x1b[21;2~"},
       {Scan(84), Scan(85), Scan(86), Scan(87), Scan(88), Scan(89), Scan(90), Scan(91), Scan(92), Scan(93)}},
      {{"\x1b[1;5P", "\x1b[1;5S", "\x1b[15;5~", "\x1b[21;5~"}, {Scan(94), Scan(97), Scan(98), Scan(103)}},
      {{"\x1b[1;3P", "\x1b[1;3S", "\x1b[15;3~", "\x1b[21;3~"}, {Scan(104), Scan(107), Scan(108), Scan(113)}},
      {{"\x1b[23;2~", "\x1b[24;2~", "\x1b[23;5~", "\x1b[24;5~", "\x1b[23;3~", "\x1b[24;3~"},
       {Scan(135), Scan(136), Scan(137), Scan(138), Scan(139), Scan(140)}},
      {{"\x1bO2P", "\x1bO5S", "\x1bO3Q"}, {Scan(84), Scan(97), Scan(105)}},  // the old SS3 form
  });
}

// Esc followed at once by another key is that key with Alt, never an Esc and the key.
TEST(KeyDecoderTest, EscThenAKeyIsThatKeyWithAlt) {
  Check({
      {{"\x1bq", "\x1bp",
        "\x1b"
        "a",
        "\x1bl", "\x1bz", "\x1bm", "\x1bQ", "\x1bM"},
       {Scan(16), Scan(25), Scan(30), Scan(38), Scan(44), Scan(50), Scan(16), Scan(50)}},
      {{"\x1b"
        "1",
        "\x1b"
        "9",
        "\x1b"
        "0",
        "\x1b-", "\x1b="},
       {Scan(120), Scan(128), Scan(129), Scan(130), Scan(131)}},
      {{"\x1b\r", "\x1b\n", "\x1b\x7f", "\x1b\b", "\x1b\t"}, {Scan(28), Scan(28), Scan(14), Scan(14), Scan(165)}},
      {{"\x1b;", "\x1b'", "\x1b`", "\x1b\\", "\x1b,", "\x1b.", "\x1b/"},
       {Scan(39), Scan(40), Scan(41), Scan(43), Scan(51), Scan(52), Scan(53)}},
      {{"\x1b!", "\x1b{", "\x1b?", "\x1b|"}, {Scan(120), Scan(26), Scan(53), Scan(43)}},  // shifted: the same key
      // The bytes that would open a sequence, with nothing after them.
      {{"\x1b["}, {Scan(26)}},
      {{"\x1b]"}, {Scan(27)}},
      {{"\x1bO"}, {Scan(24)}},
      {{"\x1bP"}, {Scan(25)}},
      {{"\x1bX"}, {Scan(45)}},
      {{"\x1b^"}, {Scan(125)}},
      {{"\x1b_"}, {Scan(130)}},
      {{"\x1b "}, {Code(' ')}},
      // Alt with a character or a control that has no code gives nothing.
      {{"\x1b\xc3\xa9x", "\x1b\x01y"}, {Code('x'), Code('y')}},
      {{"\x1b\x03"}, {Break}},
      // Alt and a key's sequence (Esc Esc ...).
      {{"\x1b\x1b[A", "\x1b\x1bOB", "\x1b\x1b[1;5D", "\x1b\x1b[17~"}, {Scan(152), Scan(160), Scan(155), Scan(109)}},
      {{"\x1b\x1b[[A", "\x1b\x1bOpx"}, {Scan(104), Code('x')}},  // the Linux console's F1; the keypad's 0
      {{"\x1b\x1b"}, {Code(27), Code(27)}},
      {{"\x1b\x1bx"}, {Code(27), Scan(45)}},
  });
}

TEST(KeyDecoderTest, FunctionKeysInEveryForm) {
  Check({
      {{"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"}, {Scan(59), Scan(60), Scan(61), Scan(62)}},
      {{"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~"},
       {Scan(59), Scan(60), Scan(61), Scan(62), Scan(63)}},
      {{"\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"},
       {Scan(64), Scan(65), Scan(66), Scan(67), Scan(68)}},
      {{"\x1b[23~", "\x1b[24~"}, {Scan(133), Scan(134)}},
      // The Linux console's F1 to F5.
      {{"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"}, {Scan(59), Scan(60), Scan(61), Scan(62), Scan(63)}},
  });
}

TEST(KeyDecoderTest, ApplicationKeypadGivesItsCharacters) {
  Check({{{"\x1bOM", "\x1bOp", "\x1bOy", "\x1bOk"}, {Code(13), Code('0'), Code('9'), Code('+')}}});
}

TEST(KeyDecoderTest, UnknownAndMalformedSequencesAreConsumedWhole) {
  Check({
      {{"\x1b[99~x"}, {Code('x')}},
      {{"\x1b[2Ax"}, {Code('x')}},        // a cursor motion, not a key
      {{"\x1b[?1;2cx"}, {Code('x')}},     // a device attributes report
      {{"\x1b[<0;10;5Mx"}, {Code('x')}},  // a mouse report
      {{"\x1b[1 qx"}, {Code('x')}},       // intermediates
      {{"\x1b[200~pasted\x1b[201~"}, {Code('p'), Code('a'), Code('s'), Code('t'), Code('e'), Code('d')}},
      {{"\x1b]11;rgb:0000/0000/0000\x07x"}, {Code('x')}},  // OSC ended by BEL
      {{"\x1b]0;title\x1b\\x"}, {Code('x')}},              // OSC ended by ST
      {{"\x1bP1$r0m\x1b\\x"}, {Code('x')}},                // DCS
      {{"\x1b_app\x1b\\x"}, {Code('x')}},                  // APC
      {{"\x1bOzx"}, {Code('x')}},                          // SS3 and one unknown byte
      {{"\x1b[[Zx"}, {Code('x')}},
      {{"\x1b[" + std::string(5000, '1') + "Ax"}, {Code('x')}},  // overlong
      {{"\x1b[1;"}, {}},                                         // cut short, then quiet
      {{"\x1b]0;never ended"}, {}},
      {{"\x1b[1\x18"
        "A"},
       {Code('A')}},  // CAN cancels the sequence
  });
}

TEST(KeyDecoderTest, SequencesSplitAcrossReads) {
  Check({
      {{"\x1b", "[", "A"}, {Scan(72)}},
      {{"\x1b[1", "5~"}, {Scan(63)}},
      {{"\x1b[1;", "2A"}, {Scan(72)}},
      {{"\x1bO", "P"}, {Scan(59)}},
      {{"\x1b]0;ti", "tle\x07z"}, {Code('z')}},
      {{"\xc3", "\xa9"}, {Code(130)}},
      {{"\xe2\x96", "\x91"}, {Code(176)}},
  });
}

TEST(KeyDecoderTest, Utf8BecomesCodePage437OrNothing) {
  Check({
      {{"\xc3\xa9"}, {Code(130)}},                     // é
      {{"\xc3\xbc\xc3\x87"}, {Code(129), Code(128)}},  // ü Ç
      {{"\xe2\x96\x91"}, {Code(176)}},                 // light shade
      {{"\xc2\xa0"}, {Code(255)}},                     // no-break space
      {{"\xe2\x82\xac"
        "a"},
       {Code('a')}},  // € has no code
      {{"\xf0\x9f\x98\x80"
        "a"},
       {Code('a')}},  // nor has an emoji
      {{"\xe2\x98\xba"
        "a"},
       {Code('a')}},  // ☺ would read as code 1
      {{"\xff\xfe"
        "a"},
       {Code('a')}},  // never UTF-8
      {{"\xa9"
        "a"},
       {Code('a')}},                 // a lone continuation byte
      {{"\xc3("}, {Code('(')}},      // cut short by a character
      {{"\xc3\x1b[A"}, {Scan(72)}},  // cut short by a sequence
      {{"\xc0\xaf"
        "a"},
       {Code('a')}},  // overlong
      {{"\xed\xa0\x80"
        "a"},
       {Code('a')}},  // a surrogate
      {{"\xf4\x90\x80\x80"
        "a"},
       {Code('a')}},   // past U+10FFFF
      {{"\xc3"}, {}},  // cut short by quiet
  });
}

TEST(KeyDecoderTest, ControlsInsideSequencesAreNotLost) {
  Check({
      {{"\x1b]0;ti\x03"}, {Break}},          // Ctrl-C inside a string
      {{"\x1b[1\x03~"}, {Break, Scan(71)}},  // inside a CSI, which goes on
      {{"\x1b[1\x1b[B"}, {Scan(80)}},        // a new sequence drops the broken one
      {{"\x1b]0;x\x1b[C"}, {Scan(77)}},
  });
}

TEST(KeyDecoderTest, LoneEscIsDecidedByTheQuietTime) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Undecided());
  decoder.Idle(KeyDecoder::EscWait - milliseconds(1));
  EXPECT_TRUE(TakeAll(decoder).empty());
  EXPECT_TRUE(decoder.Undecided());
  decoder.Idle(KeyDecoder::EscWait);
  EXPECT_EQ(TakeAll(decoder), std::vector<DecodedInput>{Code(27)});
  EXPECT_FALSE(decoder.Undecided());
}

// A sequence split by a slow link: the rest arriving within the wait makes one key; after it, the
// Esc stands alone.
TEST(KeyDecoderTest, SplitSequencesAreWholeWithinTheWait) {
  struct Timed {
    std::string First;
    milliseconds Gap;
    std::string Rest;
    std::vector<DecodedInput> Expected;
  };
  const std::vector<Timed> cases = {
      {"\x1b", milliseconds(60), "[17;2~", {Scan(89)}},
      {"\x1b", milliseconds(90), "[A", {Scan(72)}},
      {"\x1b[1", milliseconds(90), ";5A", {Scan(141)}},
      {"\x1b[", milliseconds(60), "B", {Scan(80)}},
      {"\x1bO", milliseconds(90), "P", {Scan(59)}},
      {"\x1b", milliseconds(90), "\r", {Scan(28)}},
      {"\x1b", milliseconds(99), "x", {Scan(45)}},
      {"\x1b", milliseconds(100), "\r", {Code(27), Code(13)}},
      {"\x1b", milliseconds(100), "[A", {Code(27), Code('['), Code('A')}},
      {"\x1b[", milliseconds(100), "B", {Scan(26), Code('B')}},
      {"\x1b[1;", milliseconds(100), "5A", {Code('5'), Code('A')}},
  };
  for (const Timed& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.First);
    decoder.Idle(c.Gap);
    decoder.Feed(c.Rest);
    decoder.Idle(KeyDecoder::EscWait);
    const std::vector<DecodedInput> got = TakeAll(decoder);
    EXPECT_EQ(got, c.Expected) << "gap of " << c.Gap.count() << " ms before " << c.Rest << " gave" << Show(got);
  }
}

TEST(KeyDecoderTest, BrokenSequenceDoesNotSwallowKeysTypedLater) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;");
  decoder.Idle(KeyDecoder::EscWait);
  decoder.Feed("A");
  EXPECT_EQ(TakeAll(decoder), std::vector<DecodedInput>{Code('A')});
  decoder.Feed("\x1b]0;never");
  decoder.Idle(KeyDecoder::EscWait);
  decoder.Feed("ok");
  EXPECT_EQ(TakeAll(decoder), (std::vector<DecodedInput>{Code('o'), Code('k')}));
}

TEST(KeyDecoderTest, ClearDropsPendingInput) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[");
  decoder.Clear();
  EXPECT_FALSE(decoder.Undecided());
  decoder.Feed("A");
  EXPECT_EQ(TakeAll(decoder), std::vector<DecodedInput>{Code('A')});
}

}  // namespace

namespace {
using RawBytesTest = ScreenTest;

// Raw bytes scripted through the decoder reach ReadKeyCode as the terminal's would.
TEST_F(RawBytesTest, ReadKeyCodeTakesDecodedBytes) {
  Keys.PushBytes("\x1b[B");
  Keys.PushBytes("\x1b");
  Keys.PushBytes("\xc3\xa9\x1bOP");
  EXPECT_EQ(P.Screen.ReadKeyCode(), 0);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 80);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 27);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 130);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 0);
  EXPECT_EQ(P.Screen.ReadKeyCode(), 59);
  Keys.PushBytes("\x03");
  EXPECT_EQ(ExitCodeOf([&] { P.Screen.ReadKeyCode(); }), 255);
  EXPECT_TRUE(HasText(1, 1, "^C"));
}
}  // namespace
