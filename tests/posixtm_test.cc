#include <portkit/posixtm.h>

#include <gtest/gtest.h>

#include <zone-scope.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/emulator.h"

namespace {

constexpr unsigned kFirst = TIMESTAMP_YEAR_FIRST;
constexpr unsigned kLast = TIMESTAMP_YEAR_LAST;
constexpr unsigned kFour = TIMESTAMP_FOUR_DIGIT_YEAR;
constexpr unsigned kDot = TIMESTAMP_DOT_SECONDS;
constexpr unsigned k1900s = TIMESTAMP_SHORT_YEAR_1900S;

// Callers pass these as numbers (0x0d, 0x02): the values are part of the API.
static_assert(kFirst == 0x01 && kLast == 0x02 && kFour == 0x04 && kDot == 0x08 && k1900s == 0x10);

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
  static void zone(const char *tz) { ZoneScope::set(tz); }

private:
  ZoneScope zone_{"UTC0"};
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
  expect_invalid("201112131415", kFirst); // four digits need 0x04
  expect_invalid("121314152011", kLast);
  expect_invalid("1112131415.16", kFirst); // seconds need 0x08
  expect_invalid("12131415.16", kLast | kFour);
  expect_invalid("1112131415.16", kLast | kFour); // 0x08 absent: '.' is no digit
}

TEST_F(Posixtime, RejectsEachInvalidField) {
  constexpr unsigned b = kFirst | kFour | kDot;
  const char *const bad[] = {
      "201100131415.16",  "201113131415.16",                    // month 00, 13
      "201112001415.16",  "201112321415.16", "201104311415.16", // day 00, 32, 31 April
      "201102291415.16",  "201202301415.16",                    // 29 Feb 2011, 30 Feb 2012
      "190002291415.16",                                        // 1900 is not leap
      "201112132415.16",  "201112131460.16",                    // hour 24, minute 60
      "201112131415.61",  "201112131415.99",                    // second 61, 99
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
                         "12131415161718", "12131415.", "12131415.1", "12131415.123", "12131415..1",
                         "1213.1415", ".16", " 12131415", "12131415 "})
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

  expect_valid({"202111070130.00", b, utc(2021, 11, 7, 5, 30)}); // the first 01:30, EDT
  expect_valid({"202107040000.00", b, utc(2021, 7, 4, 4, 0)});
  expect_valid({"202101010000.00", b, utc(2021, 1, 1, 5, 0)});
}

// ---------------------------------------------------------------------------
// A local time shown twice, when the offset steps back, names its first
// occurrence whatever time calls the process made before.

// Zones with a repeated hour in 2027 and the instants of its 01:30, 02:30
// or 03:00: first, then second occurrence.
struct Repeat {
  const char *zone;
  const char *stamp; // CCYYMMDDhhmm
  time_t first, second;
};
const Repeat kRepeats[] = {
    {"America/New_York", "202711070130", 1825565400, 1825569000},
    {"Europe/Berlin", "202710310230", utc(2027, 10, 31, 0, 30), utc(2027, 10, 31, 1, 30)},
    {"Pacific/Chatham", "202704040300", utc(2027, 4, 3, 13, 15), utc(2027, 4, 3, 14, 15)},
    {"EST5EDT,M3.2.0,M11.1.0", "202711070130", 1825565400, 1825569000},
};

bool have_zone(const char *zone) {
  return strchr(zone, '/') == nullptr ||
         access((std::string("/usr/share/zoneinfo/") + zone).c_str(), R_OK) == 0;
}

// Started again with PORTKIT_POSIXTM_CHILD=STAMP in its environment, this
// binary prints posixtime's answer from a process that has made no other
// time call (before main, so not even the test framework's), and exits.
const bool kChild = [] {
  const char *stamp = getenv("PORTKIT_POSIXTM_CHILD");
  if (stamp == nullptr) return false;
  time_t t = 0;
  if (!posixtime(&t, stamp, kFirst | kFour)) _exit(2);
  printf("%lld\n", static_cast<long long>(t));
  fflush(stdout);
  _exit(0);
}();

// posixtime of STAMP in ZONE in a fresh process; -1 with a failure added
// when the child could not say.
long long fresh_process_posixtime(const char *zone, const char *stamp) {
  // The binary by its name: under a tool such as Valgrind, /proc/self/exe
  // itself would start the tool's own program.
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  int fds[2];
  if (len <= 0 || pipe(fds) != 0) {
    ADD_FAILURE() << "readlink or pipe";
    return -1;
  }
  self[len] = '\0';
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("TZ", zone, 1);
    setenv("PORTKIT_POSIXTM_CHILD", stamp, 1);
    char *const argv[] = {self, nullptr};
    portkit_test::exec_program(self, argv);
    _exit(127);
  }
  close(fds[1]);
  char buf[64] = {};
  size_t got = 0;
  ssize_t n;
  while (got + 1 < sizeof buf && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0)
    got += static_cast<size_t>(n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "child for " << zone << " " << stamp << " ended with status " << status;
    return -1;
  }
  return strtoll(buf, nullptr, 10);
}

TEST_F(Posixtime, RepeatedHourIsItsFirstOccurrenceInAFreshProcess) {
  ASSERT_FALSE(kChild);
  for (const Repeat &r : kRepeats) {
    SCOPED_TRACE(r.zone);
    ASSERT_TRUE(have_zone(r.zone)) << "zone data missing (Debian: apt-get install tzdata)";
    EXPECT_EQ(fresh_process_posixtime(r.zone, r.stamp), r.first);
  }
}

TEST_F(Posixtime, RepeatedHourIsItsFirstOccurrenceAfterOtherMktimeCalls) {
  for (const Repeat &r : kRepeats) {
    SCOPED_TRACE(r.zone);
    ASSERT_TRUE(have_zone(r.zone)) << "zone data missing (Debian: apt-get install tzdata)";
    zone(r.zone);
    // The zone does show the stamp twice, an hour apart.
    struct tm a, b;
    ASSERT_NE(localtime_r(&r.first, &a), nullptr);
    ASSERT_NE(localtime_r(&r.second, &b), nullptr);
    EXPECT_EQ(a.tm_hour, b.tm_hour);
    EXPECT_EQ(a.tm_min, b.tm_min);
    EXPECT_EQ(r.second - r.first, 3600);
    // Leave mktime's memory at each of the two offsets in turn, with a
    // summer and a winter time, and with each occurrence itself.
    for (time_t primer : {r.first - 90 * 86400, r.first + 90 * 86400, r.first, r.second,
                          r.first - 180 * 86400, r.second + 1}) {
      struct tm tm;
      ASSERT_NE(localtime_r(&primer, &tm), nullptr);
      tm.tm_isdst = -1;
      mktime(&tm);
      time_t t = 0;
      ASSERT_TRUE(posixtime(&t, r.stamp, kFirst | kFour));
      EXPECT_EQ(t, r.first) << "after mktime of " << primer;
    }
  }
  // A leap second whose next minute is the repeated hour's first: 00:59:60
  // is the first 01:00.
  zone("America/New_York");
  for (time_t primer : {1825563600 - 86400 * 60, 1825563600 + 86400 * 60}) {
    struct tm tm;
    ASSERT_NE(localtime_r(&primer, &tm), nullptr);
    tm.tm_isdst = -1;
    mktime(&tm);
    expect_valid({"202711070059.60", kFirst | kFour | kDot, 1825563600});
  }
}

// The instants whose local time shows the wall time WANT, by brute force:
// every offset in force within 26 hours of it, each tried and confirmed.
std::vector<time_t> instants_showing(const struct tm &want) {
  struct tm copy = want;
  const time_t w = timegm(&copy);
  std::set<long> offsets;
  for (long h = -26; h <= 26; ++h) {
    const time_t probe = w + h * 3600;
    struct tm there;
    if (localtime_r(&probe, &there) != nullptr) offsets.insert(there.tm_gmtoff);
  }
  std::vector<time_t> found;
  for (long off : offsets) {
    const time_t t = w - off;
    struct tm shown;
    if (localtime_r(&t, &shown) != nullptr && shown.tm_year == want.tm_year &&
        shown.tm_mon == want.tm_mon && shown.tm_mday == want.tm_mday &&
        shown.tm_hour == want.tm_hour && shown.tm_min == want.tm_min && shown.tm_sec == want.tm_sec)
      found.push_back(t);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The offset changes in [FROM, TO) of the zone in force: the first instant
// of each new offset, with the offsets before and after it.
struct OffsetChange {
  time_t at;
  long before, after;
};
std::vector<OffsetChange> offset_changes(time_t from, time_t to) {
  auto offset_at = [](time_t t) {
    struct tm tm;
    return localtime_r(&t, &tm) != nullptr ? tm.tm_gmtoff : 0;
  };
  std::vector<OffsetChange> changes;
  for (time_t t = from; t < to; t += 86400) {
    if (offset_at(t) == offset_at(t + 86400)) continue;
    time_t lo = t, hi = t + 86400; // the change lies in (lo, hi]
    while (hi - lo > 1) {
      const time_t mid = lo + (hi - lo) / 2;
      (offset_at(mid) == offset_at(lo) ? lo : hi) = mid;
    }
    changes.push_back({hi, offset_at(lo), offset_at(hi)});
  }
  return changes;
}

// Local wall times around every offset change of 1970..2037, and random
// ones, in zones with and without a step back that keeps tm_isdst:
// posixtime accepts exactly the times that occur, gives the only instant of
// one that occurs once (what mktime gives) and the first of one that occurs
// twice, however the mktime calls in between leave the C library.
TEST_F(Posixtime, AgreesWithABruteForceSearchInZonesWithOffsetChanges) {
  long repeated_seen = 0, gaps_seen = 0;
  for (const char *z : {"America/New_York", "Europe/Berlin", "Pacific/Chatham", "Europe/Volgograd",
                        "EST5EDT,M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(z);
    ASSERT_TRUE(have_zone(z)) << "zone data missing (Debian: apt-get install tzdata)";
    zone(z);
    std::vector<time_t> walls; // wall-clock seconds, as if universal time
    for (const OffsetChange &c : offset_changes(utc(1970, 1, 1, 0, 0), utc(2038, 1, 1, 0, 0)))
      for (long m = -120; m <= 120; m += 15) walls.push_back(c.at + c.before + m * 60);
    std::mt19937_64 rng(2027);
    for (int i = 0; i < 500; ++i)
      walls.push_back(utc(1970, 1, 1, 0, 0) + static_cast<time_t>(rng() % 2145916800));
    ASSERT_GT(walls.size(), 500u);

    for (size_t i = 0; i < walls.size(); ++i) {
      struct tm want;
      ASSERT_NE(gmtime_r(&walls[i], &want), nullptr);
      want.tm_sec = 0;
      char stamp[32];
      snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", want.tm_year + 1900, want.tm_mon + 1,
               want.tm_mday, want.tm_hour, want.tm_min);
      // Some other mktime call first, at a random instant.
      struct tm other;
      const time_t elsewhere = walls[rng() % walls.size()];
      localtime_r(&elsewhere, &other);
      other.tm_isdst = -1;
      mktime(&other);

      const std::vector<time_t> expected = instants_showing(want);
      time_t t = 12345;
      const bool ok = posixtime(&t, stamp, kFirst | kFour);
      if (expected.empty()) {
        ++gaps_seen;
        EXPECT_FALSE(ok) << stamp << " does not occur, gave " << t;
      } else {
        repeated_seen += expected.size() > 1;
        EXPECT_TRUE(ok) << stamp;
        EXPECT_EQ(t, expected.front()) << stamp << " occurs " << expected.size() << " times";
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(repeated_seen, 100);
  EXPECT_GT(gaps_seen, 100);
}

// A leap second is the second after its own second 59, whatever offset the
// previous mktime call left the C library at: every ":60" of each minute an
// offset change touches, in zones that step forward and back, in both
// hemispheres, by an hour and by half of one, each after a time of the
// offset before the change and of the one after it.
TEST_F(Posixtime, LeapSecondFollowsItsOwnSecond59AtEveryOffsetChange) {
  long repeated_seen = 0, gaps_seen = 0;
  for (const char *z : {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", "Europe/Berlin",
                        "Australia/Sydney", "Pacific/Chatham", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(z);
    ASSERT_TRUE(have_zone(z)) << "zone data missing (Debian: apt-get install tzdata)";
    zone(z);
    const std::vector<OffsetChange> changes =
        offset_changes(utc(2026, 1, 1, 0, 0), utc(2028, 1, 1, 0, 0));
    ASSERT_EQ(changes.size(), 4u);
    for (const OffsetChange &c : changes) {
      // The wall-clock minutes from just before the earlier reading of the
      // change to just after the later one.
      const time_t first = (c.at + std::min(c.before, c.after)) / 60 - 2;
      const time_t last = (c.at + std::max(c.before, c.after)) / 60 + 2;
      for (time_t minute = first; minute <= last; ++minute) {
        const time_t wall59 = minute * 60 + 59;
        struct tm want;
        ASSERT_NE(gmtime_r(&wall59, &want), nullptr);
        char stamp[32];
        snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d.60", want.tm_year + 1900,
                 want.tm_mon + 1, want.tm_mday, want.tm_hour, want.tm_min);
        const std::vector<time_t> its59 = instants_showing(want);
        gaps_seen += its59.empty();
        repeated_seen += its59.size() > 1;
        for (time_t primer : {c.at - 86400, c.at + 86400}) {
          struct tm tm;
          ASSERT_NE(localtime_r(&primer, &tm), nullptr);
          tm.tm_isdst = -1;
          mktime(&tm);
          time_t t = 12345;
          const bool ok = posixtime(&t, stamp, kFirst | kFour | kDot);
          if (its59.empty()) {
            EXPECT_FALSE(ok) << stamp << " after " << primer << " gave " << t;
          } else {
            EXPECT_TRUE(ok) << stamp << " after " << primer;
            EXPECT_EQ(t, its59.front() + 1) << stamp << " after " << primer;
          }
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(repeated_seen, 0);
  EXPECT_GT(gaps_seen, 0);

  // The fall-back day's last second of the first 01:59 and its leap
  // second, by value.
  zone("America/New_York");
  for (time_t primer : {utc(2026, 7, 1, 12, 0), utc(2026, 12, 1, 12, 0)}) {
    struct tm tm;
    ASSERT_NE(localtime_r(&primer, &tm), nullptr);
    tm.tm_isdst = -1;
    mktime(&tm);
    expect_valid({"202611010159.59", kFirst | kFour | kDot, 1793512799});
    expect_valid({"202611010159.60", kFirst | kFour | kDot, 1793512800});
  }
}

} // namespace
