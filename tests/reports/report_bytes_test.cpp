// The reports' entry lines against the first, plain formatter (strings, a correctly rounded
// conversion per value), kept here as the reference: the bytes must never change.
#include <gtest/gtest.h>

#include <charconv>
#include <random>

#include "codepage/cp437.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "support/screen_test.h"
#include "support/test_catalogue.h"

namespace {

std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::optional<double> ReferenceMinutes(std::int64_t size, std::int16_t rate) {
  if (rate <= 0) return std::nullopt;
  return static_cast<double>(size) / static_cast<double>(std::int32_t{rate} * 60);
}

std::string ReferenceMinutesField(std::optional<double> minutes, int width) {
  if (!minutes) return RightAligned("n/a", width);
  char text[400];
  const auto done = std::to_chars(text, text + sizeof text, *minutes, std::chars_format::fixed, 1);
  return RightAligned(std::string(text, done.ptr), width);
}

std::string ReferenceFields(std::string_view name, std::int64_t size, std::int16_t rate) {
  return std::string(name) + "      " + RightAligned(std::to_string(size), 9) + " Bytes  for     " +
         ReferenceMinutesField(ReferenceMinutes(size, rate), 5) + " Minutes ";
}

std::string Padded(std::string name) {
  if (name.size() < 12) name.append(12 - name.size(), ' ');
  return name;
}

// The whole "SENDTIME.TXT" the reference gives for the tagged files, in walk order.
std::string ReferenceReport(const std::vector<TestFile>& files, std::int16_t rate) {
  const std::string rule = std::string(77, '\xCD') + "\r\n";
  std::string out = "Kelvanor                              v2.0                        By R. Velk\r\n" + rule + "\r\n";
  std::optional<double> total = 0.0;
  std::int64_t count = 0, bytes = 0;
  for (const TestFile& f : files) {
    if (!f.Tagged) continue;
    out += "           " + ReferenceFields(Padded(HostNameToCp437(f.Name)), f.Size, rate) + "\r\n";
    const std::optional<double> minutes = ReferenceMinutes(f.Size, rate);
    total = total && minutes ? std::optional<double>(*total + *minutes) : std::nullopt;
    ++count, bytes += f.Size;
  }
  out += "\r\n\r\n";
  out += "            Total Files Tagged...........: " + RightAligned(std::to_string(count), 10) + "\r\n";
  out += "            Total Cumulative Bytes Is....: " + RightAligned(std::to_string(bytes), 10) + "\r\n";
  out += "            Total Time For All Files.....: " + ReferenceMinutesField(total, 10) + " Minutes\r\n";
  return out + "\r\n" + rule;
}

constexpr std::int16_t Rates[] = {1, 7, 60, 234, 960, 2400, 14400, 32767};

// Sizes that stress the minutes' rounding: exact halves of a tenth (where the binary quotient
// decides), their neighbours, whole minutes, and sizes from one byte to far beyond any disk.
std::vector<std::int64_t> VariedSizes(std::int16_t rate) {
  const std::int64_t perMinute = std::int64_t{rate} * 60;
  std::vector<std::int64_t> sizes = {1,
                                     2,
                                     9,
                                     10,
                                     99,
                                     562,
                                     702,
                                     1234567,
                                     99999999,
                                     999999999,
                                     1000000000,
                                     std::int64_t{1} << 53,
                                     (std::int64_t{1} << 62) + 12345,
                                     INT64_MAX};
  for (std::int64_t k : {0, 1, 2, 3, 7, 24, 99, 100, 12345, 987654321}) {
    // (k + 1/2) tenths of a minute is perMinute * (2k + 1) / 20 bytes, when that is whole.
    if (perMinute * (2 * k + 1) % 20 == 0) {
      const std::int64_t half = perMinute * (2 * k + 1) / 20;
      for (std::int64_t near : {half - 1, half, half + 1}) {
        if (near > 0) sizes.push_back(near);
      }
    }
    sizes.push_back(perMinute * (k + 1));
  }
  std::mt19937_64 random(static_cast<std::uint64_t>(rate));
  for (int i = 0; i < 3000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 62);
    sizes.push_back(1 + static_cast<std::int64_t>(random() >> (64 - bits)));
  }
  return sizes;
}

const char* const Names[] = {
    "ARC.ZIP",     "12345678.ZIP", "README", "transfer-log-2026.txt", "caf\xC3\xA9.txt",      "\xE2\x82\xAC uro.doc",
    "bad\xFF.bin", "a~b.c",        "x",      "with space.txt",        "\xF0\x9F\x98\x80.png", "DEL\x7F.txt",
};

TEST(ReportBytes, EntryFieldsMatchTheReferenceFormatter) {
  for (std::int16_t rate : Rates) {
    for (std::int64_t size : VariedSizes(rate)) {
      ASSERT_EQ(EntryFields("ARC.ZIP     ", size, rate), ReferenceFields("ARC.ZIP     ", size, rate))
          << "size " << size << " at " << rate;
    }
  }
  for (std::int16_t rate : {0, -1, -32768}) {
    EXPECT_EQ(EntryFields("ARC.ZIP     ", 1234567, rate), ReferenceFields("ARC.ZIP     ", 1234567, rate));
  }
}

// The minutes are divided by way of a reciprocal of the rate, and the usual line is put together
// a word at a time: every rate, at whole tenths and exact halves of a tenth where the minutes
// field grows a column or leaves that way of working.
TEST(ReportBytes, EveryRateMatchesTheReferenceWhereTheLayoutChanges) {
  for (int r = 1; r <= 32767; ++r) {
    const auto rate = static_cast<std::int16_t>(r);
    std::vector<std::int64_t> sizes = {999999999, 1000000000, (std::int64_t{1} << 48) - 1, std::int64_t{1} << 48};
    for (std::int64_t tenths :
         {std::int64_t{0}, std::int64_t{9999}, std::int64_t{99999999}, std::int64_t{10000000000000}}) {
      const std::int64_t whole = tenths * 6 * r, half = (2 * tenths + 1) * 3 * r;
      for (std::int64_t size : {whole, whole + 1, half - 1, half, half + 1}) sizes.push_back(size);
    }
    for (std::int64_t size : sizes) {
      if (EntryFields("", size, rate) != ReferenceFields("", size, rate)) {
        FAIL() << "size " << size << " at " << r << ": " << EntryFields("", size, rate);
      }
    }
  }
}

// The file report takes room on the disk for its entry lines ahead, at the least length each
// can have: none may be shorter, and the shortest is that long.
TEST(ReportBytes, NoReportLineIsShorterThanTheRoomTakenForIt) {
  ScriptedBackend keys;
  Program P(keys);
  MakeCatalogue(P, {{"", 0}, {"A", 9}, {"ARC.ZIP", 1234567}, {"12345678.ZIP", 5}, {"caf\xC3\xA9", 0}});
  std::size_t shortest = SIZE_MAX;
  for (std::int16_t rate : {std::int16_t{1}, std::int16_t{234}, std::int16_t{32767}, std::int16_t{0}}) {
    const EntryFormatter fields(rate);
    for (EntryLink i = 0; i < P.CatalogueStore.size(); ++i) {
      const FileEntry& entry = P.CatalogueStore[i];
      std::string line(EntryFormatter::ReportLineRoom(entry), '\0');
      shortest = std::min(shortest, static_cast<std::size_t>(fields.PutReportLine(line.data(), entry) - line.data()));
    }
  }
  EXPECT_EQ(shortest, EntryFormatter::ShortestReportLine);
}

class ReportFileBytes : public ScreenTest {
 protected:
  InTempDirectory Dir{"report-bytes"};
};

TEST_F(ReportFileBytes, WholeFileMatchesTheReferenceFormatter) {
  for (std::int16_t rate : {std::int16_t{1}, std::int16_t{234}, std::int16_t{960}, std::int16_t{32767}, std::int16_t{0},
                            std::int16_t{-5}}) {
    SCOPED_TRACE(rate);
    std::vector<TestFile> files;
    std::size_t k = 0;
    // At 234 the report runs to about a megabyte: lines of every length meet the ends of the
    // blocks it is written in.
    for (int round = 0; round < (rate == 234 ? 5 : 1); ++round) {
      for (std::int64_t size : VariedSizes(rate > 0 ? rate : std::int16_t{234})) {
        // Sums stay below 2^63: the saturated total is another test's business.
        if (size > (std::int64_t{1} << 40)) continue;
        files.push_back({Names[k % std::size(Names)], size, k % 5 != 3});
        ++k;
      }
    }
    MakeCatalogue(P, files);
    P.Settings.CharsPerSecond = rate;
    WriteTimeReport(P);
    ASSERT_EQ(P.Io.PendingIoError, 0);
    const std::string got = FileBytes(TimeReportName), want = ReferenceReport(files, rate);
    ASSERT_EQ(got.size(), want.size());
    // The first line that differs, not a 200 KB dump.
    for (std::size_t start = 0; start < want.size();) {
      const std::size_t end = want.find('\n', start) + 1;
      ASSERT_EQ(got.substr(start, end - start), want.substr(start, end - start)) << "at byte " << start;
      start = end;
    }
  }
}

}  // namespace
