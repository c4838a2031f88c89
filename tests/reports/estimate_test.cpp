// The estimate and the two number layouts, as tables.
#include "reports/estimate.h"

#include <gtest/gtest.h>

namespace {

// A rate of 234 moves 234 * 60 = 14040 bytes a minute, so 1234567 bytes take 87.93 minutes and
// show as " 87.9". 12345 bytes give 0.879, which has to round up to 0.9 and not be cut to 0.8.
TEST(Estimate, MinutesFieldsAt234CharactersPerSecond) {
  struct Case {
    std::int64_t Size;
    const char* Field;  // field of 5, one decimal
  };
  for (const Case& c : {
           Case{1234567, " 87.9"}, Case{99999, "  7.1"}, Case{12345, "  0.9"}, Case{1, "  0.0"}, Case{70200, "  5.0"},
           Case{1404000, "100.0"}, Case{2000000000, "142450.1"},  // wider than its field: whole, no blanks
       }) {
    EXPECT_EQ(MinutesField(EstimateMinutes(c.Size, 234), 5, 1), c.Field) << c.Size;
  }
  // The same size at 57600 bytes a minute gives 21.43, so the rate passed in really decides the
  // result.
  EXPECT_EQ(MinutesField(EstimateMinutes(1234567, 960), 5, 1), " 21.4");
}

// The total adds the estimates at full precision and rounds once, when the field is laid out.
TEST(Estimate, TotalIsTheSumOfTheUnroundedEstimates) {
  MinutesTotal three;
  for (std::int64_t size : {1234567, 99999, 12345}) three.Add(EstimateMinutes(size, 234));
  EXPECT_EQ(MinutesField(three.Value(), 10, 1), "      95.9");
  // Each shows 0.0, together they make 0.1.
  MinutesTotal small;
  // 562 / 14040 is 0.0400, and three of them make 0.1201. Adding the rounded fields instead would
  // leave the total at 0.0.
  for (int i = 0; i < 3; ++i) small.Add(EstimateMinutes(562, 234));
  EXPECT_EQ(MinutesField(EstimateMinutes(562, 234), 5, 1), "  0.0");
  EXPECT_EQ(MinutesField(small.Value(), 10, 1), "       0.1");
  // The rate's product is exact at the largest rate.
  EXPECT_EQ(*EstimateMinutes(1966020, 32767), 1.0);
}

// A rate that cannot divide gives an empty optional, down to -32768, the lowest value of the type.
TEST(Estimate, RateOfZeroOrBelowGivesNoEstimate) {
  for (std::int16_t rate : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
    EXPECT_FALSE(EstimateMinutes(1234567, rate).has_value()) << rate;
    struct Case {
      int Tagged;
      const char* Total;  // field of 10
    };
    // One missing estimate is enough to turn the whole total into n/a, and further ones leave it
    // so.
    for (const Case& c : {Case{0, "       0.0"},  // no division takes place: nothing to add
                          Case{1, "       n/a"}, Case{3, "       n/a"}}) {
      MinutesTotal total;
      for (int i = 0; i < c.Tagged; ++i) total.Add(EstimateMinutes(1234567, rate));
      EXPECT_EQ(MinutesField(total.Value(), 10, 1), c.Total) << rate << ", " << c.Tagged << " tagged";
    }
  }
  EXPECT_EQ(MinutesField(std::nullopt, 5, 1), "  n/a");
  EXPECT_EQ(MinutesField(std::nullopt, 10, 1), "       n/a");
  // The text n/a follows the rule for numbers: a field of 2 is too narrow for it, so it comes out
  // whole.
  EXPECT_EQ(MinutesField(std::nullopt, 2, 1), "n/a");
}

// A width is a minimum: blanks go in on the left, and a minus sign takes a column like a digit, so
// -5 in a field of 4 gets two blanks.
TEST(Estimate, LayoutsOfNegativeAndWideValues) {
  struct Whole {
    std::int64_t Value;
    int Width;
    const char* Text;
  };
  for (const Whole& c : {
           Whole{0, 10, "         0"},
           Whole{-5, 4, "  -5"},
           Whole{1234567, 9, "  1234567"},
           Whole{1000000000, 9, "1000000000"},
           Whole{-123456789, 9, "-123456789"},
           Whole{INT64_MAX, 10, "9223372036854775807"},
           Whole{42, 0, "42"},
       }) {
    EXPECT_EQ(WholeNumberField(c.Value, c.Width), c.Text) << c.Value;
  }
  struct Minutes {
    double Value;
    int Width, Decimals;
    const char* Text;
  };
  // Rounding comes before padding: 99.96 becomes 100.0, whose five characters fill the field and
  // leave no room for a blank.
  for (const Minutes& c : {
           Minutes{-87.9321, 5, 1, "-87.9"},
           Minutes{-5.0, 6, 1, "  -5.0"},
           Minutes{-142450.14, 5, 1, "-142450.1"},
           Minutes{0.0, 10, 1, "       0.0"},
           Minutes{0.96, 5, 1, "  1.0"},
           Minutes{99.96, 5, 1, "100.0"},
           Minutes{2.3456, 8, 3, "   2.346"},
       }) {
    EXPECT_EQ(MinutesField(c.Value, c.Width, c.Decimals), c.Text) << c.Value;
  }
}

}  // namespace
