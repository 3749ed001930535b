#include "posixtm.h"

#include <string.h>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sets tm_year from N two-digit values (0, 1 or 2 of them). With none, the
// current local year is taken.
bool year(struct tm *tm, const int *pair, size_t n, unsigned int syntax_bits) {
  switch (n) {
  case 0: {
    const time_t now = time(nullptr);
    struct tm local;
    // localtime_r need not read TZ itself; a changed TZ must be seen here.
    tzset();
    if (localtime_r(&now, &local) == nullptr) return false;
    tm->tm_year = local.tm_year;
    return true;
  }
  case 1:
    if (pair[0] >= 69) {
      tm->tm_year = pair[0];
      return true;
    }
    if ((syntax_bits & TIMESTAMP_SHORT_YEAR_1900S) != 0) return false;
    tm->tm_year = pair[0] + 100;
    return true;
  case 2:
    if ((syntax_bits & TIMESTAMP_FOUR_DIGIT_YEAR) == 0) return false;
    tm->tm_year = pair[0] * 100 + pair[1] - 1900;
    return true;
  default: return false;
  }
}

bool same_time(const struct tm &a, const struct tm &b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// A local time that the zone shows twice (the hour repeated when daylight
// saving ends, or any other step back of the offset) comes out of mktime as
// either instant, depending on the offset its previous call left behind.
// Returns the earlier instant, so the answer depends on the zone alone. T is
// mktime's answer and LOCAL its local time. An earlier instant showing the
// same wall time lies before the offset change that repeated it, so it has
// the offset in force a day before T; every candidate is confirmed by
// localtime_r, so a zone that changed its offset twice within that day can
// only leave mktime's answer standing, never give a wrong one.
time_t first_occurrence(time_t t, const struct tm &local) {
  time_t before, cand;
  struct tm there, shown;
  if (__builtin_sub_overflow(t, static_cast<time_t>(86400), &before) ||
      localtime_r(&before, &there) == nullptr || there.tm_gmtoff <= local.tm_gmtoff ||
      __builtin_sub_overflow(t, static_cast<time_t>(there.tm_gmtoff - local.tm_gmtoff), &cand) ||
      localtime_r(&cand, &shown) == nullptr || !same_time(shown, local))
    return t;
  return cand;
}

// The digits of a stamp: 4, 5 or 6 pairs (MMDDhhmm with none, one or two
// pairs of year digits before or after it) and the seconds after a dot.
struct stamp {
  int pair[6];
  size_t npairs;
  int seconds; // 0 when the stamp has none
};

int two_digits(const char *s) { return 10 * (s[0] - '0') + (s[1] - '0'); }

// Reads S into *ST: false unless S is 8, 10 or 12 digits, followed, when
// SYNTAX_BITS allow it, by a dot and two digits.
bool read_stamp(const char *s, unsigned int syntax_bits, stamp *st) {
  const size_t n = strlen(s);
  size_t ndigits = n;
  const char *dot = nullptr;
  if ((syntax_bits & TIMESTAMP_DOT_SECONDS) != 0) {
    dot = strchr(s, '.');
    if (dot != nullptr) ndigits = static_cast<size_t>(dot - s);
  }
  if (ndigits != 8 && ndigits != 10 && ndigits != 12) return false;
  if (dot != nullptr && (n != ndigits + 3 || !is_digit(dot[1]) || !is_digit(dot[2]))) return false;
  for (size_t i = 0; i < ndigits; ++i)
    if (!is_digit(s[i])) return false;
  st->npairs = ndigits / 2;
  for (size_t i = 0; i < st->npairs; ++i) st->pair[i] = two_digits(s + 2 * i);
  st->seconds = dot != nullptr ? two_digits(dot + 1) : 0;
  return true;
}

// The fields of ST in *TM, its year digits where SYNTAX_BITS place them.
bool place_fields(struct tm *tm, const stamp &st, unsigned int syntax_bits) {
  const size_t nyear = st.npairs - 4;
  const bool first = (syntax_bits & TIMESTAMP_YEAR_FIRST) != 0;
  const bool last = (syntax_bits & TIMESTAMP_YEAR_LAST) != 0;
  const int *mdhm = st.pair;
  if (first) {
    if (!year(tm, st.pair, nyear, syntax_bits)) return false;
    mdhm = st.pair + nyear;
  }
  if (last) {
    // The year digits after MMDDhhmm. When both places are allowed, any
    // year digits were the leading ones, read above, and the trailing place
    // is empty: an empty place means the current year, which wins.
    if (!year(tm, mdhm + 4, first ? 0 : nyear, syntax_bits)) return false;
  }
  if (!first && !last) {
    // Nowhere for year digits to go: only MMDDhhmm, in the current year.
    if (nyear != 0 || !year(tm, st.pair, 0, syntax_bits)) return false;
  }
  tm->tm_mon = mdhm[0] - 1;
  tm->tm_mday = mdhm[1];
  tm->tm_hour = mdhm[2];
  tm->tm_min = mdhm[3];
  tm->tm_sec = st.seconds;
  return true;
}

// The instant of local time TM in *T. The C library normalises the time; TM
// is valid only if nothing moved (no 31 September, no 24:00, no time inside
// a daylight-saving gap).
bool instant(const struct tm &tm, time_t *t) {
  struct tm norm = tm;
  norm.tm_isdst = -1;
  const time_t r = mktime(&norm);
  // -1 is also a real time, one second before the Epoch.
  if (r == static_cast<time_t>(-1) && localtime_r(&r, &norm) == nullptr) return false;
  if (same_time(norm, tm)) {
    *t = first_occurrence(r, norm);
    return true;
  }
  if (tm.tm_sec != 60) return false;
  // A leap second stands where second 59 of the same minute would, and is
  // the second after it. mktime's own answer for :60 will not do: it adds
  // the second to whichever :59 its previous call's offset picks, and in the
  // last minute of a repeated hour the sum reads as the hour's first minute
  // again, which the repeated-hour rule would then move back by the whole
  // hour.
  struct tm before = tm;
  before.tm_sec = 59;
  time_t t59, leap;
  if (!instant(before, &t59) || __builtin_add_overflow(t59, 1, &leap)) return false;
  *t = leap;
  return true;
}

} // namespace

extern "C" bool posixtime(time_t *p, const char *s, unsigned int syntax_bits) {
  stamp st;
  struct tm tm {};
  return read_stamp(s, syntax_bits, &st) && place_fields(&tm, st, syntax_bits) && instant(tm, p);
}
