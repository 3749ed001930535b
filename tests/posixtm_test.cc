#include <portkit/posixtm.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>

namespace {

constexpr unsigned kFirst = TIMESTAMP_YEAR_FIRST;
constexpr unsigned kLast = TIMESTAMP_YEAR_LAST;
constexpr unsigned kFour = TIMESTAMP_FOUR_DIGIT_YEAR;
constexpr unsigned kDot = TIMESTAMP_DOT_SECONDS;
constexpr unsigned k1900s = TIMESTAMP_SHORT_YEAR_1900S;

// Callers pass these as numbers (0x0d, 0x02): the values are part of the API.
static_assert(kFirst == 0x01 && kLast == 0x02 && kFour == 0x04 && kDot == 0x08 &&
              k1900s == 0x10);

time_t utc(int year, int mon, int mday, int hour, int min, int sec = 0) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon - 1;
  tm.tm_mday = mday;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  return timegm(&tm);
}

int current_year() {
  const time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// Each test runs in a zone of its choosing; the process's TZ comes back after.
class Posixtime : public ::testing::Test {
protected:
  void SetUp() override {
    const char *tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
    zone("UTC0");
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void zone(const char *tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

struct Valid {
  const char *in;
  unsigned bits;
  time_t expected;
};

void expect_valid(const Valid &c) {
  SCOPED_TRACE(std::string("stamp \"") + c.in + "\" bits " + std::to_string(c.bits));
  time_t t = 12345;
  ASSERT_TRUE(posixtime(&t, c.in, c.bits));
  EXPECT_EQ(t, c.expected);
}

void expect_invalid(const char *in, unsigned bits) {
  SCOPED_TRACE(std::string("stamp \"") + in + "\" bits " + std::to_string(bits));
  time_t t = 12345;
  EXPECT_FALSE(posixtime(&t, in, bits));
  EXPECT_EQ(t, 12345); // untouched
}

TEST_F(Posixtime, EveryShapeInBothYearPositions) {
  const int y = current_year();
  const Valid cases[] = {
      // Year first.
      {"12131415", kFirst, utc(y, 12, 13, 14, 15)},
      {"1112131415", kFirst, utc(2011, 12, 13, 14, 15)},
      {"201112131415", kFirst | kFour, utc(2011, 12, 13, 14, 15)},
      {"12131415.16", kFirst | kDot, utc(y, 12, 13, 14, 15, 16)},
      {"1112131415.16", kFirst | kDot, utc(2011, 12, 13, 14, 15, 16)},
      {"201112131415.16", kFirst | kFour | kDot, utc(2011, 12, 13, 14, 15, 16)},
      {"201112131415", kFirst | kFour | kDot, utc(2011, 12, 13, 14, 15)}, // seconds optional
      // Year last.
      {"12131415", kLast, utc(y, 12, 13, 14, 15)},
      {"1213141511", kLast, utc(2011, 12, 13, 14, 15)},
      {"121314152011", kLast | kFour, utc(2011, 12, 13, 14, 15)},
      {"12131415.16", kLast | kDot, utc(y, 12, 13, 14, 15, 16)},
      {"1213141511.16", kLast | kDot, utc(2011, 12, 13, 14, 15, 16)},
      {"121314152011.16", kLast | kFour | kDot, utc(2011, 12, 13, 14, 15, 16)},
      // The limits of four-digit years.
      {"000001010000.00", kFirst | kFour | kDot, -62167219200},
      {"999912312359.59", kFirst | kFour | kDot, 253402300799},
      {"010100009999", kLast | kFour, utc(9999, 1, 1, 0, 0)},
  };
  for (const Valid &c : cases) expect_valid(c);
}

TEST_F(Posixtime, ShapesTheBitsDoNotAllow) {
  expect_invalid("201112131415", kFirst);       // four digits need 0x04
  expect_invalid("121314152011", kLast);
  expect_invalid("1112131415.16", kFirst);      // seconds need 0x08
  expect_invalid("12131415.16", kLast | kFour);
  expect_invalid("1112131415.16", kLast | kFour); // 0x08 absent: '.' is no digit
}

TEST_F(Posixtime, RejectsEachInvalidField) {
  constexpr unsigned b = kFirst | kFour | kDot;
  const char *const bad[] = {
      "201100131415.16", "201113131415.16",                    // month 00, 13
      "201112001415.16", "201112321415.16", "201104311415.16", // day 00, 32, 31 April
      "201102291415.16", "201202301415.16",                    // 29 Feb 2011, 30 Feb 2012
      "190002291415.16",                                       // 1900 is not leap
      "201112132415.16", "201112131460.16",                    // hour 24, minute 60
      "201112131415.61", "201112131415.99",                    // second 61, 99
      "197001010000.60x",
  };
  for (const char *in : bad) expect_invalid(in, b);
  expect_valid({"201202291415.16", b, utc(2012, 2, 29, 14, 15, 16)});
  expect_valid({"200002291415.16", b, utc(2000, 2, 29, 14, 15, 16)});

  // A non-digit anywhere, and wrong lengths.
  const std::string good = "201112131415.16";
  for (size_t i = 0; i < good.size(); ++i) {
    if (good[i] == '.') continue;
    for (char c : {'a', ' ', '-', '+', '/', ':'}) {
      std::string s = good;
      s[i] = c;
      expect_invalid(s.c_str(), b);
    }
  }
  for (const char *in : {"", "1", "1213141", "121314151", "12131415161", "1213141516171",
                         "12131415161718", "12131415.", "12131415.1", "12131415.123",
                         "12131415..1", "1213.1415", ".16", " 12131415", "12131415 "})
    expect_invalid(in, b);
}

TEST_F(Posixtime, TwoDigitYearSplit) {
  for (unsigned pos : {kFirst | kDot, kLast | kDot}) {
    const bool first = pos & kFirst;
    auto stamp = [&](const char *yy) {
      return first ? std::string(yy) + "12131415.16" : std::string("12131415") + yy + ".16";
    };
    expect_valid({stamp("68").c_str(), pos, utc(2068, 12, 13, 14, 15, 16)});
    expect_valid({stamp("69").c_str(), pos, utc(1969, 12, 13, 14, 15, 16)});
    expect_valid({stamp("00").c_str(), pos, utc(2000, 12, 13, 14, 15, 16)});
    expect_valid({stamp("99").c_str(), pos, utc(1999, 12, 13, 14, 15, 16)});
    expect_invalid(stamp("68").c_str(), pos | k1900s);
    expect_invalid(stamp("00").c_str(), pos | k1900s);
    expect_valid({stamp("69").c_str(), pos | k1900s, utc(1969, 12, 13, 14, 15, 16)});
    expect_valid({stamp("99").c_str(), pos | k1900s, utc(1999, 12, 13, 14, 15, 16)});
  }
  // Four-digit years are not confined.
  expect_valid({"206812131415", kFirst | kFour | k1900s, utc(2068, 12, 13, 14, 15)});
}

TEST_F(Posixtime, LeapSecondIsTheNextMinutesFirstSecond) {
  constexpr unsigned b = kFirst | kFour | kDot;
  expect_valid({"197001010000.60", b, 60});
  expect_valid({"196912312359.60", b, 0});
  expect_valid({"201112312359.60", b, utc(2012, 1, 1, 0, 0)});
  expect_valid({"12312359.60", kLast | kDot, utc(current_year() + 1, 1, 1, 0, 0)});
  expect_invalid("201102292359.60", b); // no such day, even with a leap second
  expect_invalid("201112312460.60", b);
  expect_invalid("201112312360.60", b);
}

TEST_F(Posixtime, MinusOneIsARealTime) {
  expect_valid({"196912312359.59", kFirst | kFour | kDot, -1});
  expect_valid({"6912312359.59", kFirst | kDot, -1});
}

TEST_F(Posixtime, EightDigitsTakeTheCurrentLocalYear) {
  // Late in the year in a zone far east of UTC: the local year is what counts.
  zone("XXX-14");
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  time_t t = 0;
  ASSERT_TRUE(posixtime(&t, "01010000", kFirst));
  struct tm got;
  localtime_r(&t, &got);
  EXPECT_EQ(got.tm_year, local.tm_year);
}

// Both year positions: the leading digits are the year's, checked by its
// rule, but the trailing place is empty, so the current year is taken.
// Neither: only the eight-digit form.
TEST_F(Posixtime, YearPositionBitsTogetherOrAbsent) {
  const int y = current_year();
  expect_valid({"1112131415", kFirst | kLast, utc(y, 12, 13, 14, 15)});
  expect_invalid("0012131415", kFirst | kLast | k1900s);
  expect_valid({"12131415", 0, utc(y, 12, 13, 14, 15)});
  expect_valid({"12131415.16", kDot, utc(y, 12, 13, 14, 15, 16)});
  expect_invalid("1112131415", 0);
  expect_invalid("201112131415", kFour);
}

// Random stamps, valid and not, against timegm and an independent calendar.
TEST_F(Posixtime, AgreesWithTimegmInUniversalTime) {
  auto days_in = [](int year, int mon) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return mon == 2 && leap ? 29 : days[mon - 1];
  };
  std::mt19937 rng(1213);
  long valid = 0;
  for (int i = 0; i < 4000; ++i) {
    const int year = static_cast<int>(rng() % 10000);
    const int mon = static_cast<int>(rng() % 14), mday = static_cast<int>(rng() % 33);
    const int hour = static_cast<int>(rng() % 25), min = static_cast<int>(rng() % 61);
    const int sec = static_cast<int>(rng() % 62);
    const bool first = i % 2 == 0;
    char in[32];
    if (first)
      snprintf(in, sizeof in, "%04d%02d%02d%02d%02d.%02d", year, mon, mday, hour, min, sec);
    else
      snprintf(in, sizeof in, "%02d%02d%02d%02d%04d.%02d", mon, mday, hour, min, year, sec);
    const unsigned bits = (first ? kFirst : kLast) | kFour | kDot;
    const bool expect_ok = mon >= 1 && mon <= 12 && mday >= 1 && mday <= days_in(year, mon) &&
                           hour <= 23 && min <= 59 && sec <= 60;
    if (expect_ok) {
      ++valid;
      expect_valid({in, bits, utc(year, mon, mday, hour, min, sec)});
    } else {
      expect_invalid(in, bits);
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(valid, 1000);
}

// In a zone with daylight saving, a local time in the spring gap does not
// exist and is rejected; one in the autumn overlap exists (twice).
TEST_F(Posixtime, DaylightSavingGapIsRejected) {
  zone("EST5EDT,M3.2.0,M11.1.0");
  constexpr unsigned b = kFirst | kFour | kDot;
  expect_valid({"202103140159.59", b, utc(2021, 3, 14, 6, 59, 59)});
  expect_invalid("202103140200.00", b);
  expect_invalid("202103140230.00", b);
  expect_invalid("202103140259.59", b);
  expect_valid({"202103140300.00", b, utc(2021, 3, 14, 7, 0)});
  // The second after 01:59:59 EST is 03:00:00 EDT.
  expect_valid({"202103140159.60", b, utc(2021, 3, 14, 7, 0)});

  time_t t = 0;
  ASSERT_TRUE(posixtime(&t, "202111070130.00", b));
  EXPECT_TRUE(t == utc(2021, 11, 7, 5, 30) || t == utc(2021, 11, 7, 6, 30)) << t;
  expect_valid({"202107040000.00", b, utc(2021, 7, 4, 4, 0)});
  expect_valid({"202101010000.00", b, utc(2021, 1, 1, 5, 0)});
}

} // namespace
