#include <portkit/strftime.h>

#include <gtest/gtest.h>

#include <alloc-fail.h>
#include <locale-scope.h>
#include <zone-scope.h>

#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool same_fields(const struct tm &a, const struct tm &b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
         a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
         a.tm_gmtoff == b.tm_gmtoff && a.tm_zone == b.tm_zone;
}

// Calendar fields of a universal time, with a chosen offset and zone.
struct tm civil(int year, int mon, int mday, int hour = 14, int min = 5, int sec = 9) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon - 1;
  tm.tm_mday = mday;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  timegm(&tm); // fills tm_wday and tm_yday
  tm.tm_isdst = 0;
  tm.tm_gmtoff = -19800;
  tm.tm_zone = "EST";
  return tm;
}

struct tm with_offset(struct tm tm, long gmtoff, int isdst = 0) {
  tm.tm_gmtoff = gmtoff;
  tm.tm_isdst = isdst;
  return tm;
}

std::string format(const char *fmt, const struct tm &tm, int ns = 0, size_t *count = nullptr) {
  char buf[4096];
  memset(buf, 'x', sizeof buf);
  const size_t n = nstrftime(buf, sizeof buf, fmt, &tm, 1, ns);
  if (count != nullptr) *count = n;
  return n == 0 ? std::string(buf, strnlen(buf, sizeof buf)) : std::string(buf, n);
}

struct Case {
  const char *fmt;
  struct tm tm;
  int ns;
  std::string expected;
  long count = -1; // -1: the length of the expected text
};

// 2011-03-07, a Monday, 14:05:09, at -05:30.
const struct tm kBase = civil(2011, 3, 7);

void run_cases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("format \"") + c.fmt + "\"");
    size_t n = 0;
    EXPECT_EQ(format(c.fmt, c.tm, c.ns, &n), c.expected);
    const size_t count = c.count < 0 ? c.expected.size() : static_cast<size_t>(c.count);
    EXPECT_EQ(n, count);
    // Measuring alone gives the same length as writing.
    EXPECT_EQ(nstrftime(nullptr, 4096, c.fmt, &c.tm, 1, c.ns), count);
  }
}

TEST(Strftime, NumbersAndPadding) {
  const ZoneScope utc("UTC0"); // for %s
  struct tm neg = kBase;
  neg.tm_mday = -7;
  neg.tm_mon = -5;
  neg.tm_yday = -5;
  struct tm midnight = kBase, one_pm = kBase, noon = kBase, five = kBase;
  midnight.tm_hour = 0;
  one_pm.tm_hour = 13;
  noon.tm_hour = 12;
  five.tm_hour = 5;
  struct tm sunday = civil(2011, 3, 13);
  run_cases({
      {"%d", kBase, 0, "07"},
      {"%_d", kBase, 0, " 7"},
      {"%-d", kBase, 0, "7"},
      {"%e", kBase, 0, " 7"},
      {"%-e", kBase, 0, "7"},
      {"%0e", kBase, 0, "07"},
      {"%5d", kBase, 0, "00007"},
      {"%_5d", kBase, 0, "    7"},
      {"%-5d", kBase, 0, "7", 1},
      {"%0_5d", kBase, 0, "    7"}, // the last pad flag wins
      {"%_05d", kBase, 0, "00007"},
      {"%5e", kBase, 0, "    7"},
      {"%05e", kBase, 0, "00007"},
      {"%^#5d", kBase, 0, "00007"},
      {"%j %m %H %M %S", kBase, 0, "066 03 14 05 09"},
      {"%I %l %k", kBase, 0, "02  2 14"},
      {"%I %l %k", midnight, 0, "12 12  0"},
      {"%I %l", one_pm, 0, "01  1"},
      {"%I %l", noon, 0, "12 12"},
      {"%k %_H %-H", five, 0, " 5  5 5"},
      {"%u %w %U %W", kBase, 0, "1 1 10 10"},
      {"%u %w %U %W", sunday, 0, "7 0 11 10"},
      // Out-of-range fields print signed.
      {"%d %e %5d %_5d %-d", neg, 0, "-7 -7 -0007    -7 -7"},
      {"%m %j", neg, 0, "-4 -04"},
      {"%Od", neg, 0, "-7"}, // no alternative digits for a negative value
      {"%s", civil(1970, 1, 1, 0, 0, 0), 0, "0"},
  });
}

TEST(Strftime, YearsAndCenturies) {
  struct tm minus1901 = kBase;
  minus1901.tm_year = -1901;
  run_cases({
      {"%Y", minus1901, 0, "-001"},
      {"%C %y", minus1901, 0, "-0 01"},
      {"%C %y %Y", civil(1899, 6, 1), 0, "18 99 1899"},
      {"%C %y %Y", civil(1900, 6, 1), 0, "19 00 1900"},
      {"%C %y", civil(2011, 6, 1), 0, "20 11"},
      {"%C %y %Y", civil(0, 6, 1), 0, "00 00 0000"},
      {"%C %y %Y", civil(50, 6, 1), 0, "00 50 0050"},
      {"%C %y %Y", civil(-99, 6, 1), 0, "-0 99 -099"},
      {"%C %y %Y", civil(-100, 6, 1), 0, "-1 00 -100"},
      {"%C %Y", civil(9999, 12, 31), 0, "99 9999"},
      {"%C %y %Y", civil(12345, 1, 1), 0, "123 45 12345"},
      {"%_Y|%-Y|%6Y|%_6Y", civil(999, 1, 1), 0, " 999|999|000999|   999"},
      {"%F", civil(-1, 12, 31), 0, "-001-12-31"},
  });
}

TEST(Strftime, IsoWeekYear) {
  run_cases({
      {"%G %g %V", civil(2011, 1, 1), 0, "2010 10 52"},
      {"%G %g %V", civil(2011, 3, 13), 0, "2011 11 10"},
      {"%G %g %V", civil(2008, 12, 29), 0, "2009 09 01"}, // Monday of week 1
      {"%G %g %V", civil(2010, 1, 3), 0, "2009 09 53"},
      {"%G %g %V", civil(2000, 1, 2), 0, "1999 99 52"}, // across a century
      {"%G %g %V", civil(2100, 1, 1), 0, "2099 99 53"},
      {"%G %g %V", civil(1999, 12, 31), 0, "1999 99 52"},
      {"%G %g %V", civil(1900, 1, 1), 0, "1900 00 01"},
      {"%G %g %V", civil(2004, 12, 31), 0, "2004 04 53"}, // leap year, 53 weeks
      {"%G %g %V", civil(0, 1, 1), 0, "-001 01 52"},      // into year -1
      {"%G %g %V", civil(-1, 12, 31), 0, "-001 01 52"},
  });
}

TEST(Strftime, Nanoseconds) {
  run_cases({
      {"%N", kBase, 10, "000000010"},
      {"%3N", kBase, 123456789, "123"},
      {"%6N", kBase, 123456789, "123456"},
      {"%1N", kBase, 987654321, "9"},
      {"%9N", kBase, 123456789, "123456789"},
      {"%12N", kBase, 10, "000000000010"},
      {"%-N", kBase, 10, "10"},
      {"%_N", kBase, 10, "       10"},
      {"%_3N", kBase, 12345678, " 12"},
      {"%T.%N", kBase, 0, "14:05:09.000000000"},
  });
}

TEST(Strftime, Offsets) {
  struct Row {
    long gmtoff;
    const char *z, *z1, *z2, *z3;
  };
  const Row rows[] = {
    {0, "+0000", "+00:00", "+00:00:00", "+00"},
    {-19800, "-0530", "-05:30", "-05:30:00", "-05:30"},
    {19800, "+0530", "+05:30", "+05:30:00", "+05:30"},
    {3600, "+0100", "+01:00", "+01:00:00", "+01"},
    {-3600 * 11, "-1100", "-11:00", "-11:00:00", "-11"},
    {3661, "+0101", "+01:01", "+01:01:01", "+01:01:01"},
    {-30, "-0000", "-00:00", "-00:00:30", "-00:00:30"},
    {50400, "+1400", "+14:00", "+14:00:00", "+14"},
    // Absurd offsets: only 32 bits count, and nothing may overflow.
    {INT32_MAX, "+59652314", "+596523:14", "+596523:14:07", "+596523:14:07"},
    {INT32_MIN, "-59652314", "-596523:14", "-596523:14:08", "-596523:14:08"},
#if LONG_MAX > INT32_MAX // a 32-bit long holds no wider offset
    {0x100000000L + 3600, "+0100", "+01:00", "+01:00:00", "+01"},
#endif
  };
  for (const Row &r : rows) {
    const struct tm tm = with_offset(kBase, r.gmtoff);
    run_cases(
        {{"%z", tm, 0, r.z}, {"%:z", tm, 0, r.z1}, {"%::z", tm, 0, r.z2}, {"%:::z", tm, 0, r.z3}});
  }
  const struct tm west = with_offset(kBase, -19800), unknown = with_offset(kBase, 3600, -1);
  run_cases({
      {"%8z|%_8z|%-z|%08:z|%_10::z", west, 0, "-0000530|    -530|-530|-0005:30|  -5:30:00"},
      {"%Ez %E:z", west, 0, "-0530 -05:30"}, // E is ignored
      {"%z%:z%::z%:::z", unknown, 0, "", 0}, // unknown offset: nothing at all
      {"a%10zb%_5:::zc", unknown, 0, "abc"},
      {"%::::z", west, 0, "%::::z"},
      {"%9::::z|%^:::::z", west, 0, "  %9::::z|%^:::::Z"}, // one piece, padded and cased whole
      {"%:x %:", west, 0, "%:x %:"},
      {"%5:y", west, 0, "  %5:y"},
  });
}

TEST(Strftime, TextPieces) {
  struct tm pm = kBase, am = kBase, no_zone = kBase;
  am.tm_hour = 9;
  no_zone.tm_zone = nullptr;
  run_cases({
      {"%a %A %b %h %B", kBase, 0, "Mon Monday Mar Mar March"},
      {"%^a %#a %^B %#b", kBase, 0, "MON MON MARCH MAR"},
      {"%10A|%_10A|%-10A|%010A|%3A", kBase, 0,
       "    Monday|    Monday|    Monday|0000Monday|Monday"},
      {"%p %^p %#p %P %^P %#P %#^P", pm, 0, "PM PM pm pm pm pm pm"},
      {"%p %P %5P", am, 0, "AM am    am"},
      {"%Z %^Z %#Z %6Z %06Z", kBase, 0, "EST EST est    EST 000EST"},
      {"[%Z] [%5Z]", no_zone, 0, "[] [     ]"},
      {"%c", kBase, 0, "Mon Mar  7 14:05:09 2011"},
      {"%^c", kBase, 0, "MON MAR  7 14:05:09 2011"},
      {"%x %X %r", kBase, 0, "03/07/11 14:05:09 02:05:09 PM"},
      {"%Ec %Ex %EX %Er %Or %Ep %Op", kBase, 0,
       "Mon Mar  7 14:05:09 2011 03/07/11 14:05:09 02:05:09 PM 02:05:09 PM PM PM"},
      {"%EC %Ey %EY %Od %Oe %Ou %OH %Oy", kBase, 0, "20 11 2011 07  7 1 14 11"},
      {"%5EY|%05EC|%5Od", kBase, 0, " 2011|00020|07"}, // E pads as text; O never
      {"%n%t%%", kBase, 0, "\n\t%"},
      {"%3n|%03t|%5%|%E%|%O%", kBase, 0, "  \n|00\t|    %|%|%"},
  });
}

TEST(Strftime, NestedExpansions) {
  run_cases({
      {"%D %F %R %T", kBase, 0, "03/07/11 2011-03-07 14:05 14:05:09"},
      {"%10T|%010T|%-10D|%_10R|%3F", kBase, 0,
       "  14:05:09|0014:05:09|  03/07/11|     14:05|2011-03-07"},
      {"%ER %OT %^T %#D", kBase, 0, "14:05 14:05:09 14:05:09 03/07/11"},
      {"%ED %OF", kBase, 0, "%ED %OF"},
  });
}

TEST(Strftime, InvalidDirectives) {
  run_cases({
      {"%", kBase, 0, "%"},
      {"a%", kBase, 0, "a%"},
      {"%q", kBase, 0, "%q"},
      {"%5q", kBase, 0, "  %5q"},
      {"%05q", kBase, 0, "0%05q"},
      {"%^q", kBase, 0, "%^Q"},
      {"%Ed %Oa %OC %OY %EE %EOd", kBase, 0, "%Ed %Oa %OC %OY %EE %EOd"},
      {"%E%", kBase, 0, "%"},
      {"%5_d", kBase, 0, "  %5_d"}, // flags come before the width
      {"%\x80|%{|%~", kBase, 0, "%\x80|%{|%~"},
      // The format ends inside a directive.
      {"x%5", kBase, 0, "x   %5"},
      {"%_", kBase, 0, "%_"},
      {"%E", kBase, 0, "%E"},
      {"%^10O", kBase, 0, "     %^10O"},
  });
}

TEST(Strftime, WidthSaturates) {
  EXPECT_EQ(nstrftime(nullptr, SIZE_MAX, "%2147483646d", &kBase, 1, 0), 2147483646u);
  EXPECT_EQ(nstrftime(nullptr, SIZE_MAX, "%2147483648d", &kBase, 1, 0), 2147483647u);
  EXPECT_EQ(nstrftime(nullptr, SIZE_MAX, "%99999999999d", &kBase, 1, 0), 2147483647u);
  EXPECT_EQ(nstrftime(nullptr, SIZE_MAX, "%99999999999999999999999999A", &kBase, 1, 0),
            2147483647u);
  EXPECT_EQ(nstrftime(nullptr, SIZE_MAX, "%99999999999T", &kBase, 1, 0), 2147483647u);
  char buf[1000];
  EXPECT_EQ(nstrftime(buf, sizeof buf, "%99999999999d", &kBase, 1, 0), 0u);
}

// Every kind of piece at the exact limit: with room for the text and its NUL
// the call succeeds; one byte less and it returns 0, and in neither case is a
// byte past the given size touched.
TEST(Strftime, RoomRuleAtTheBoundary) {
  const struct tm no_zone = [] {
    struct tm tm = kBase;
    tm.tm_zone = nullptr;
    return tm;
  }();
  const char *formats[] = {"plain bytes", "%A",   "%10A",       "%Y",  "%12d", "%:::z",
                           "%20T",        "%F",   "%q%5q",      "%5",  "%5Z",  "%N",
                           "%Ec",         "a%Tb", "%-5d%_5d%e", "%%%n"};
  for (const char *fmt : formats) {
    SCOPED_TRACE(fmt);
    const struct tm &tm = strcmp(fmt, "%5Z") == 0 ? no_zone : kBase;
    const std::string full = format(fmt, tm);
    const size_t len = full.size();
    ASSERT_GT(len, 0u);
    EXPECT_EQ(nstrftime(nullptr, len + 1, fmt, &tm, 1, 0), len);
    EXPECT_EQ(nstrftime(nullptr, len, fmt, &tm, 1, 0), 0u);

    std::vector<char> buf(len + 8, '#');
    EXPECT_EQ(nstrftime(buf.data(), len + 1, fmt, &tm, 1, 0), len);
    EXPECT_EQ(std::string(buf.data()), full);
    EXPECT_EQ(std::string(buf.data() + len + 1, 7), std::string(7, '#'));

    std::fill(buf.begin(), buf.end(), '#');
    EXPECT_EQ(nstrftime(buf.data(), len, fmt, &tm, 1, 0), 0u);
    EXPECT_EQ(std::string(buf.data() + len, 8), std::string(8, '#'));
    // The pieces that fitted were stored, the one that did not was not (a
    // nested expansion may have left its NUL behind it).
    std::string stored(buf.data(), len);
    const size_t kept = stored.find_first_of(std::string("#\0", 2));
    ASSERT_LT(kept, len);
    if (stored[kept] == '\0') stored[kept] = '#';
    EXPECT_EQ(stored, full.substr(0, kept) + std::string(len - kept, '#'));
  }
}

TEST(Strftime, EmptyResultsAndZeroSize) {
  const struct tm unknown = with_offset(kBase, 0, -1);
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(nstrftime(buf, sizeof buf, "", &kBase, 1, 0), 0u);
  EXPECT_STREQ(buf, "");
  memcpy(buf, "xxxxxxx", 8);
  EXPECT_EQ(nstrftime(buf, sizeof buf, "%z", &unknown, 1, 0), 0u);
  EXPECT_STREQ(buf, "");
  memcpy(buf, "xxxxxxx", 8);
  EXPECT_EQ(nstrftime(buf, 0, "abc", &kBase, 1, 0), 0u);
  EXPECT_EQ(nstrftime(buf, 0, "", &kBase, 1, 0), 0u);
  EXPECT_STREQ(buf, "xxxxxxx");
  EXPECT_EQ(nstrftime(buf, 1, "", &kBase, 1, 0), 0u);
  EXPECT_STREQ(buf, "");
}

// %s reads the broken-down time in the local zone, whatever UT says, from a
// copy: the caller's out-of-range fields stay as they were.
TEST(Strftime, SecondsSinceEpochUseLocalTimeOnACopy) {
  const ZoneScope utc("UTC0");
  struct tm tm = civil(2011, 3, 13, 0, 0, 0);
  tm.tm_mday = 40; // 2011-04-09
  tm.tm_isdst = 0;
  const struct tm before = tm;
  EXPECT_EQ(format("%s", tm), "1302307200");
  EXPECT_TRUE(same_fields(tm, before)); // field by field: padding is never written
  EXPECT_EQ(format("%s %5s %_5s %-5s", civil(1969, 12, 31, 23, 59, 59)), "-1 -0001    -1 -1");
  ZoneScope::set("EST5");
  EXPECT_EQ(format("%s", civil(1970, 1, 1, 0, 0, 0)), "18000");
}

TEST(Strftime, AllocatesNothing) {
  const char *fmt = "%a %b %e %T %Z %Y|%F %T.%N %z|%:::z %s %c %^10B %G-W%V-%u %%%q";
  char buf[256];
  const size_t warm = nstrftime(buf, sizeof buf, fmt, &kBase, 1, 5); // time zone loaded
  ASSERT_GT(warm, 0u);
  alloc_fail::fail_from(1);
  const size_t n = nstrftime(buf, sizeof buf, fmt, &kBase, 1, 5);
  const long allocations = alloc_fail::count();
  alloc_fail::reset();
  EXPECT_EQ(n, warm);
  EXPECT_EQ(allocations, 0);
}

// ---------------------------------------------------------------------------
// Against the C library's strftime, for the conversions and flags that mean
// the same in both.

// Where this engine is specified to differ from the C library; the expected
// texts are this engine's.
TEST(Strftime, SpecifiedDifferencesFromTheCLibrary) {
  const ZoneScope utc("UTC0"); // for %s
  struct tm minus1 = civil(-1, 12, 31);
  run_cases({
      {"%N %3N", kBase, 5000000, "005000000 005"},                     // not in the C library
      {"%:z %::z %:::z", kBase, 0, "-05:30 -05:30:00 -05:30"},         // not in the C library
      {"%-3d|%-6Y", kBase, 0, "7|2011"},                               // '-' drops the width too
      {"%3z|%_z|%_7z", kBase, 0, "-0530| -530|   -530"},               // sign before zeros
      {"%3s", civil(1970, 1, 1, 0, 0, 0), 0, "000"},                   // zeros by default
      {"%3Od|%_Od|%5Ey|%5EC", kBase, 0, "07|07|   11|   20"},          // O unpadded, E as text
      {"%OB %Ob %Oh %OC", kBase, 0, "%OB %Ob %Oh %OC"},                // invalid here
      {"%Y %C %G %F", civil(999, 6, 1), 0, "0999 09 0999 0999-06-01"}, // minimum digits
      {"%Y %C %y %g %G %D", minus1, 0, "-001 -0 01 01 -001 12/31/01"},
      {"%^P %^#P", kBase, 0, "pm pm"}, // always lower case
  });
}

// A UTF-8 locale with names and formats of its own if one can be had: the
// system's, or the one the build generates beside the tests, or at least
// C.UTF-8.
std::string utf8_locale() {
  if (setlocale(LC_ALL, "en_US.UTF-8") != nullptr) return "en_US.UTF-8";
  const char *old = getenv("LOCPATH");
  setenv("LOCPATH", "../locale", 1);
  if (setlocale(LC_ALL, "en_US.UTF-8") != nullptr) return "en_US.UTF-8 (build tree)";
  if (old != nullptr)
    setenv("LOCPATH", old, 1);
  else
    unsetenv("LOCPATH");
  if (setlocale(LC_ALL, "C.UTF-8") != nullptr) return "C.UTF-8";
  return "";
}

std::vector<struct tm> differential_times() {
  std::vector<struct tm> times;
  auto add = [&](time_t t) {
    struct tm tm;
    if (localtime_r(&t, &tm) != nullptr) times.push_back(tm);
    if (gmtime_r(&t, &tm) != nullptr) times.push_back(tm);
  };
  auto at = [](int year, int mon, int mday, int hour) {
    struct tm tm = civil(year, mon, mday, hour);
    return timegm(&tm);
  };
  for (int year : {-1901, 0, 1899, 1900, 1969, 2000, 2038, 9999}) {
    add(at(year, 1, 1, 0));
    add(at(year, 12, 31, 23));
    add(at(year, 7, 1, 12));
  }
  for (int year = 1995; year <= 2030; ++year)
    for (int day = -6; day <= 7; ++day) add(at(year, 1, 1, 12) + day * time_t{86400});
  std::mt19937_64 rng(20111213);
  std::uniform_int_distribution<int64_t> any(-62135596800LL * 2, 253402300799LL);
  std::uniform_int_distribution<int64_t> recent(-2208988800LL, 4102444800LL);
  for (int i = 0; i < 1000; ++i) {
    add(any(rng));
    add(recent(rng));
  }
  return times;
}

bool year_dependent(char conv) { return strchr("CDFGgYy", conv) != nullptr; }

// Formats whose meaning the C library shares, for one time.
void shared_formats(char conv, std::mt19937_64 &rng, std::vector<std::string> &out) {
  static const char *const flags[] = {"", "_", "-", "0", "^", "#"};
  static const char *const widths[] = {"", "1", "4", "12"};
  out.clear();
  out.push_back(std::string("%") + conv);
  for (int k = 0; k < 4; ++k) {
    const std::string f = flags[rng() % 6], w = widths[rng() % 4];
    if (f == "-" && !w.empty()) continue;                  // no padding here
    if (conv == 'z' && (f == "_" || !w.empty())) continue; // sign and pad order
    if (conv == 's' && !w.empty() && f != "_") continue;   // zeros by default here
    out.push_back("%" + f + w + conv);
  }
  if (strchr("cxXCyYrp", conv) != nullptr) out.push_back(std::string("%E") + conv);
  if (strchr("deHIjklmMSuUVwWyGgrp", conv) != nullptr) out.push_back(std::string("%O") + conv);
}

// Whether the C library's %s of TM is its time, or what a 32-bit C library
// prints for any time past a 32-bit time_t: glibc on i386 and armhf computes
// %s with its 32-bit mktime, whatever the program's time_t, and gives -1.
bool c_library_has_seconds_of(const struct tm &tm) {
  static const bool wide = [] {
    struct tm y2100 = civil(2100, 1, 1);
    char text[32];
    return strftime(text, sizeof text, "%s", &y2100) > 0 && strcmp(text, "-1") != 0;
  }();
  if (wide) return true;
  struct tm copy = tm;
  const time_t t = mktime(&copy);
  return t >= INT32_MIN && t <= INT32_MAX;
}

void compare_with_c_library(const char *locale_name) {
  const ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");

  const std::vector<struct tm> times = differential_times();
  std::mt19937_64 rng(42);
  std::vector<std::string> fmts;
  long compared = 0, mismatches = 0;
  for (const struct tm &tm : times) {
    const int year = tm.tm_year + 1900;
    // The C library prints fewer digits below year 1000 and other texts
    // for negative years.
    const bool year_ok = year > 1000 && year < 9999;
    for (const char *c = "aAbBcCdDeFgGhHIjklmMnpPrRsStTuUVwWxXyYzZ%"; *c != '\0'; ++c) {
      if (!year_ok && year_dependent(*c)) continue;
      if (*c == 's' && !c_library_has_seconds_of(tm)) continue;
      shared_formats(*c, rng, fmts);
      for (const std::string &f : fmts) {
        char ours[256], theirs[256];
        const size_t n = nstrftime(ours, sizeof ours, f.c_str(), &tm, 0, 0);
        const size_t m = strftime(theirs, sizeof theirs, f.c_str(), &tm);
        ++compared;
        if (n != m || strcmp(ours, theirs) != 0) {
          if (++mismatches <= 20)
            ADD_FAILURE() << locale_name << ": \"" << f << "\" for year " << year << " yday "
                          << tm.tm_yday << " wday " << tm.tm_wday << " gave \"" << ours
                          << "\", the C library \"" << theirs << "\"";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " formats";
  EXPECT_GT(compared, 100000);
}

TEST(StrftimeDifferential, CLocale) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  compare_with_c_library("C");
}

TEST(StrftimeDifferential, Utf8Locale) {
  const std::string name = utf8_locale();
  SKIP_WITHOUT_LOCALE(!name.empty(), "no UTF-8 locale");
  RecordProperty("locale", name);
  compare_with_c_library(name.c_str());
  setlocale(LC_ALL, "C");
}

// A field without width or pad flag is written by a shortcut for values of
// up to four digits; the pad flag that is the conversion's default ('0',
// or '_' for %e %k %l) takes the general layout and must give the same
// text, for any field values, in range or not.
TEST(Strftime, ShortNumbersMatchTheGeneralLayout) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> small(-120, 12000), tiny(-3, 120);
  for (int round = 0; round < 3000; ++round) {
    struct tm tm = kBase;
    tm.tm_mday = round < 200 ? round - 50 : tiny(rng);
    tm.tm_hour = tiny(rng);
    tm.tm_min = tiny(rng);
    tm.tm_sec = tiny(rng);
    tm.tm_mon = tiny(rng);
    tm.tm_yday = round % 2 ? tiny(rng) : small(rng);
    tm.tm_wday = tiny(rng) % 8;
    tm.tm_year = small(rng) - 1900;
    for (const char *c = "deGgHIjklmMSuUVwWyY"; *c != '\0'; ++c) {
      const bool spaces = strchr("ekl", *c) != nullptr;
      const std::string bare = std::string("%") + *c;
      const std::string general = std::string(spaces ? "%_" : "%0") + *c;
      ASSERT_EQ(format(bare.c_str(), tm), format(general.c_str(), tm))
          << bare << " mday " << tm.tm_mday << " hour " << tm.tm_hour << " yday " << tm.tm_yday
          << " year " << tm.tm_year;
    }
  }
}

// The names (%a %A %b %B %h) and the AM/PM strings (%p %P) come from the
// locale's own strings; they must be the C library's strftime text, with
// the case flags and widths applied alike, for every day, month and hour
// (out-of-range fields too) and every flag, in locales whose names differ
// in length, case and bytes (Turkish upper-cases 'i' to U+0130's bytes in
// no single-byte way). '-' with a width is one of the specified
// differences and is left out.
TEST(StrftimeDifferential, NamesInEveryLocaleAndFlag) {
  const char *old = getenv("LOCPATH");
  const std::string saved = old != nullptr ? old : "";
  setenv("LOCPATH", "../locale", 1);
  static const char *const kFlags[] = {"", "^", "#", "^#", "_", "0", "-", "0^", "_#", "-^"};
  static const char *const kWidths[] = {"", "1", "3", "25"};
  struct tm tm = kBase;
  long compared = 0;
  for (const char *name : {"C", "en_US.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    if (setlocale(LC_ALL, name) == nullptr) {
      std::printf("[  SKIPPED ] locale %s cannot be loaded; not compared there\n", name);
      continue;
    }
    for (const char *conv = "aAbBhpP"; *conv != '\0'; ++conv) {
      for (int field = -1; field <= 24; ++field) {
        if (*conv == 'a' || *conv == 'A') {
          if (field > 7) break;
          tm.tm_wday = field;
        } else if (*conv == 'p' || *conv == 'P') {
          tm.tm_hour = field;
        } else {
          if (field > 12) break;
          tm.tm_mon = field;
        }
        for (const char *flag : kFlags) {
          for (const char *width : kWidths) {
            if (*flag == '-' && *width != '\0') continue;
            const std::string f = std::string("[%") + flag + width + *conv + "]";
            char ours[128], theirs[128];
            const size_t n = nstrftime(ours, sizeof ours, f.c_str(), &tm, 0, 0);
            const size_t m = strftime(theirs, sizeof theirs, f.c_str(), &tm);
            ASSERT_EQ(std::string(ours, n), std::string(theirs, m))
                << name << " \"" << f << "\" field " << field;
            ++compared;
          }
        }
      }
    }
  }
  setlocale(LC_ALL, "C");
  if (old != nullptr)
    setenv("LOCPATH", saved.c_str(), 1);
  else
    unsetenv("LOCPATH");
  EXPECT_GT(compared, 0);
}

// Arbitrary offsets, including odd seconds and both signs, as %z.
TEST(StrftimeDifferential, OffsetsAsZ) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long> off(-86400 * 2, 86400 * 2);
  for (int i = 0; i < 5000; ++i) {
    const struct tm tm = with_offset(kBase, i < 100 ? (i - 50) * 1800L + (i % 3) : off(rng));
    char ours[64], theirs[64];
    const char *fmt = "%z|%-z|%0z|%^z"; // not a literal: the compiler frowns on the flags
    nstrftime(ours, sizeof ours, fmt, &tm, 0, 0);
    strftime(theirs, sizeof theirs, fmt, &tm);
    ASSERT_STREQ(ours, theirs) << "offset " << tm.tm_gmtoff;
  }
}

} // namespace
