#include "strftime.h"

#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

namespace {

using i64 = int64_t;
using u64 = uint64_t;

// A 64-bit magnitude has 20 digits; offsets add two colons.
constexpr size_t kDigitBufSize = 32;
// The C library formats one conversion at a time into this much room; text
// that does not fit is dropped rather than truncated.
constexpr size_t kLibcBufSize = 1024;

// The pad flags keep their own characters, so a flag byte converts directly.
enum class Pad : char { none = 0, spaces = '_', off = '-', zeros = '0' };

char *memcpy_uppcase(char *dest, const char *src, size_t len) {
  while (len-- > 0) dest[len] = static_cast<char>(toupper(static_cast<unsigned char>(src[len])));
  return dest;
}

char *memcpy_lowcase(char *dest, const char *src, size_t len) {
  while (len-- > 0) dest[len] = static_cast<char>(tolower(static_cast<unsigned char>(src[len])));
  return dest;
}

struct Directive {
  Pad pad = Pad::none;
  bool upcase = false;
  bool lowcase = false;
  bool change_case = false; // '#'
  int width = -1;           // -1: none given
  char modifier = 0;        // 0, 'E' or 'O'
};

// A value ready for the digit buffer: its magnitude and how to dress it.
struct Number {
  u64 magnitude;
  bool negative;
  int min_digits;
  int colons = 0;            // offsets: one colon before every pair, up to two
  bool always_sign = false;  // offsets show '+' too
  bool spaces_default = false; // %e %k %l pad with spaces unless told otherwise
};

u64 magnitude_of(i64 v) { return v < 0 ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v); }

Number plain(i64 v, int min_digits) { return {magnitude_of(v), v < 0, min_digits}; }

bool is_leap(i64 y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Day count from the Monday that starts ISO week 1 of YDAY's year.
i64 iso_days(i64 yday, i64 wday) { return yday - (yday - wday + 382) % 7 + 3; }

struct IsoWeek {
  i64 adjustment; // -1, 0 or +1: the ISO year against the calendar year
  i64 days;       // days since the start of week 1 of the ISO year
};

IsoWeek iso_week(const struct tm *tp) {
  const i64 year = tp->tm_year;
  // Congruent to the calendar year modulo 400, and far from overflow.
  const i64 y = year < 0 ? year + 300 : year - 100;
  const i64 yday = tp->tm_yday, wday = tp->tm_wday;
  const i64 days = iso_days(yday, wday);
  if (days < 0) return {-1, iso_days(yday + (is_leap(y - 1) ? 366 : 365), wday)};
  const i64 next = iso_days(yday - (is_leap(y) ? 366 : 365), wday);
  if (next >= 0) return {1, next};
  return {0, days};
}

class Engine {
public:
  Engine(char *s, size_t maxsize, const struct tm *tp, int ut, int ns)
      : s_(s), maxsize_(maxsize), tp_(tp), ut_(ut), ns_(ns),
        hour12_(tp->tm_hour > 12 ? tp->tm_hour - 12 : tp->tm_hour == 0 ? 12 : tp->tm_hour) {}

  size_t run(bool upcase, const char *format);

private:
  // The room rule: a piece of N bytes fits only if the terminating NUL still
  // fits after it. i_ < maxsize_ holds whenever maxsize_ is not 0.
  bool fits(size_t n) const { return n < maxsize_ - i_; }

  bool directive(const char *&f, bool upcase);
  bool text(const Directive &d, const char *src, size_t n);
  bool number(const Directive &d, const Number &v);
  bool numeric(const Directive &d, char conv, const Number &v);
  bool libc(const Directive &d, char conv, bool padded);
  bool nested(const Directive &d, const char *sub);
  bool offset(const Directive &d, int colons);

  char *s_;
  size_t maxsize_;
  size_t i_ = 0;
  const struct tm *tp_;
  int ut_;
  int ns_;
  int hour12_;
};

size_t Engine::run(bool upcase, const char *format) {
  for (const char *f = format; *f != '\0'; ++f) {
    if (*f == '%') {
      if (!directive(f, upcase)) return 0;
      continue;
    }
    if (!fits(1)) return 0;
    if (s_ != nullptr) s_[i_] = *f;
    ++i_;
  }
  if (s_ != nullptr && maxsize_ != 0) s_[i_] = '\0';
  return i_;
}

// F points at the '%' and is left on the directive's last byte. Returns false
// when the output does not fit.
bool Engine::directive(const char *&f, bool upcase) {
  const char *const percent = f;
  Directive d;
  d.upcase = upcase;

  for (;;) {
    switch (*++f) {
    case '_':
    case '-':
    case '0':
      d.pad = static_cast<Pad>(*f);
      continue;
    case '^':
      d.upcase = true;
      continue;
    case '#':
      d.change_case = true;
      continue;
    }
    break;
  }
  if (*f >= '1' && *f <= '9') {
    int w = 0;
    do {
      const int digit = *f - '0';
      w = w > (INT_MAX - digit) / 10 ? INT_MAX : w * 10 + digit;
    } while (*++f >= '0' && *f <= '9');
    d.width = w;
  }
  if (*f == 'E' || *f == 'O') d.modifier = *f++;

  const char conv = *f;
  if (conv == '\0') {
    // The format ends inside the directive: what there is of it is the text,
    // and the main loop must stop on the NUL.
    const bool ok = text(d, percent, static_cast<size_t>(f - percent));
    --f;
    return ok;
  }
  const bool mod_e = d.modifier == 'E', mod_o = d.modifier == 'O';
  auto invalid = [&] { return text(d, percent, static_cast<size_t>(f + 1 - percent)); };
  const struct tm *tp = tp_;

  switch (conv) {
  case '%':
    return text(d, "%", 1);
  case 'n':
    return text(d, "\n", 1);
  case 't':
    return text(d, "\t", 1);

  case 'a':
  case 'A':
  case 'b':
  case 'B':
  case 'h':
    if (d.modifier != 0) return invalid();
    if (d.change_case) d.upcase = true;
    return libc(d, conv, true);
  case 'c':
  case 'x':
  case 'X':
    if (mod_o) return invalid();
    return libc(d, conv, true);
  case 'r':
    return libc(d, conv, true);
  case 'p':
    if (d.change_case) {
      d.upcase = false;
      d.lowcase = true;
    }
    return libc(d, 'p', true);
  case 'P':
    d.lowcase = true;
    if (d.change_case) d.upcase = false;
    return libc(d, 'p', true);

  case 'C': {
    if (mod_o) return invalid();
    if (mod_e) return libc(d, conv, true);
    const i64 y = tp->tm_year;
    i64 century = y / 100 + 19;
    if (century > 0 && y % 100 < 0) --century;
    return number(d, {magnitude_of(century), y < -1900, 2});
  }
  case 'y': {
    if (mod_e) return libc(d, conv, true);
    const i64 y = tp->tm_year;
    i64 yy = y % 100;
    if (yy < 0) yy = y < -1900 ? -yy : yy + 100;
    return numeric(d, conv, plain(yy, 2));
  }
  case 'Y':
    if (mod_o) return invalid();
    if (mod_e) return libc(d, conv, true);
    return number(d, plain(i64{tp->tm_year} + 1900, 4));

  case 'G':
  case 'g':
  case 'V': {
    if (mod_e) return invalid();
    const IsoWeek w = iso_week(tp);
    if (conv == 'V') return numeric(d, conv, plain(w.days / 7 + 1, 2));
    if (conv == 'G') return numeric(d, conv, plain(i64{tp->tm_year} + 1900 + w.adjustment, 4));
    const i64 y = tp->tm_year;
    i64 gg = (y % 100 + w.adjustment) % 100;
    if (gg < 0) gg = y < -1900 - w.adjustment ? -gg : gg + 100;
    return numeric(d, conv, plain(gg, 2));
  }

  case 'd':
  case 'e':
  case 'H':
  case 'I':
  case 'k':
  case 'l':
  case 'j':
  case 'm':
  case 'M':
  case 'S':
  case 'U':
  case 'W':
  case 'w': {
    if (mod_e) return invalid();
    Number v{};
    switch (conv) {
    case 'd': v = plain(tp->tm_mday, 2); break;
    case 'e': v = plain(tp->tm_mday, 2); v.spaces_default = true; break;
    case 'H': v = plain(tp->tm_hour, 2); break;
    case 'I': v = plain(hour12_, 2); break;
    case 'k': v = plain(tp->tm_hour, 2); v.spaces_default = true; break;
    case 'l': v = plain(hour12_, 2); v.spaces_default = true; break;
    case 'j': v = plain(i64{tp->tm_yday} + 1, 3); break;
    case 'm': v = plain(i64{tp->tm_mon} + 1, 2); break;
    case 'M': v = plain(tp->tm_min, 2); break;
    case 'S': v = plain(tp->tm_sec, 2); break;
    case 'U': v = plain((i64{tp->tm_yday} - tp->tm_wday + 7) / 7, 2); break;
    case 'W': v = plain((i64{tp->tm_yday} - (i64{tp->tm_wday} + 6) % 7 + 7) / 7, 2); break;
    case 'w': v = plain(tp->tm_wday, 1); break;
    }
    return numeric(d, conv, v);
  }
  case 'u':
    return numeric(d, conv, plain((i64{tp->tm_wday} + 6) % 7 + 1, 1));

  case 'N': {
    if (mod_e) return invalid();
    i64 v = ns_;
    if (d.width < 0) {
      d.width = 9;
    } else if (d.width <= 8) {
      for (int k = 9 - d.width; k > 0; --k) v /= 10;
    }
    return numeric(d, conv, plain(v, d.width));
  }
  case 's': {
    struct tm copy = *tp;
    return number(d, plain(static_cast<i64>(mktime(&copy)), 1));
  }

  case 'z':
    return offset(d, 0);
  case ':': {
    const char *z = f;
    while (*z == ':') ++z;
    const long colons = z - f;
    if (colons > 3 || *z != 'z') return invalid();
    f = z;
    return offset(d, static_cast<int>(colons));
  }
  case 'Z': {
    if (d.change_case) {
      d.upcase = false;
      d.lowcase = true;
    }
    const char *zone = tp->tm_zone != nullptr ? tp->tm_zone : "";
    return text(d, zone, strlen(zone));
  }

  case 'D':
  case 'F':
    if (d.modifier != 0) return invalid();
    return nested(d, conv == 'D' ? "%m/%d/%y" : "%Y-%m-%d");
  case 'R':
    return nested(d, "%H:%M");
  case 'T':
    return nested(d, "%H:%M:%S");

  default:
    return invalid();
  }
}

bool Engine::text(const Directive &d, const char *src, size_t n) {
  const size_t width = d.width < 0 ? 0 : static_cast<size_t>(d.width);
  const size_t total = n > width ? n : width;
  if (!fits(total)) return false;
  if (s_ != nullptr) {
    char *p = s_ + i_;
    const size_t pad = total - n;
    memset(p, d.pad == Pad::zeros ? '0' : ' ', pad);
    p += pad;
    if (d.lowcase)
      memcpy_lowcase(p, src, n);
    else if (d.upcase)
      memcpy_uppcase(p, src, n);
    else
      memcpy(p, src, n);
  }
  i_ += total;
  return true;
}

bool Engine::number(const Directive &d, const Number &v) {
  char buf[kDigitBufSize];
  char *const end = buf + sizeof buf;
  char *p = end;
  // Colon positions are fixed, so digits continue past an exhausted value
  // until the last colon has a digit on its left.
  const int last_colon = 2 * v.colons;
  u64 m = v.magnitude;
  int ndigits = 0;
  do {
    if (ndigits > 0 && ndigits % 2 == 0 && ndigits <= last_colon) *--p = ':';
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
    ++ndigits;
  } while (m != 0 || ndigits <= last_colon);

  const size_t len = static_cast<size_t>(end - p);
  const char sign = v.negative ? '-' : v.always_sign ? '+' : 0;
  const size_t sign_len = sign != 0 ? 1 : 0;
  const i64 min_digits = d.width > v.min_digits ? d.width : v.min_digits;
  size_t shortfall = 0;
  if (d.pad != Pad::off) {
    const i64 s = min_digits - static_cast<i64>(len + sign_len);
    if (s > 0) shortfall = static_cast<size_t>(s);
  }
  const bool spaces = d.pad == Pad::spaces || (d.pad == Pad::none && v.spaces_default);

  const size_t total = sign_len + shortfall + len;
  if (!fits(total)) return false;
  if (s_ != nullptr) {
    char *out = s_ + i_;
    if (spaces) {
      memset(out, ' ', shortfall);
      out += shortfall;
    }
    if (sign != 0) *out++ = sign;
    if (!spaces) {
      memset(out, '0', shortfall);
      out += shortfall;
    }
    memcpy(out, p, len);
  }
  i_ += total;
  return true;
}

// A number that the O modifier may turn into the locale's alternative digits.
bool Engine::numeric(const Directive &d, char conv, const Number &v) {
  if (d.modifier == 'O' && !v.negative) return libc(d, conv, false);
  return number(d, v);
}

// One conversion through the C library. The leading blank makes a legitimately
// empty result (an empty AM/PM string) distinguishable from failure.
bool Engine::libc(const Directive &d, char conv, bool padded) {
  char fmt[5] = {' ', '%'};
  size_t k = 2;
  if (d.modifier != 0) fmt[k++] = d.modifier;
  fmt[k++] = conv;
  fmt[k] = '\0';
  char buf[kLibcBufSize];
  const size_t n = strftime(buf, sizeof buf, fmt, tp_);
  if (n == 0) return true;
  if (padded) return text(d, buf + 1, n - 1);
  Directive bare = d;
  bare.width = -1;
  return text(bare, buf + 1, n - 1);
}

// A composite conversion: measured first, then padded as a whole and written
// by a second pass; the inner conversions keep their own defaults.
bool Engine::nested(const Directive &d, const char *sub) {
  const size_t len = Engine(nullptr, SIZE_MAX, tp_, ut_, ns_).run(d.upcase, sub);
  const size_t width = d.width < 0 ? 0 : static_cast<size_t>(d.width);
  const size_t total = len > width ? len : width;
  if (!fits(total)) return false;
  if (s_ != nullptr) {
    const size_t pad = total - len;
    memset(s_ + i_, d.pad == Pad::zeros ? '0' : ' ', pad);
    Engine(s_ + i_ + pad, maxsize_ - i_ - pad, tp_, ut_, ns_).run(d.upcase, sub);
  }
  i_ += total;
  return true;
}

bool Engine::offset(const Directive &d, int colons) {
  if (tp_->tm_isdst < 0) return true; // unknown offset: nothing, not even padding
  // Only the low 32 bits count; everything after is in 64 bits, because
  // hours * 10000 of an absurd offset does not fit in 32.
  const i64 diff = static_cast<int32_t>(tp_->tm_gmtoff);
  const i64 hours = diff / 3600, minutes = diff / 60 % 60, seconds = diff % 60;
  const bool negative = diff < 0;
  // The shortest exact form shows seconds, else minutes, else hours alone.
  int form = colons;
  if (colons == 3) form = seconds != 0 ? 2 : minutes != 0 ? 1 : 3;

  Number v{};
  switch (form) {
  case 0:
    v = {magnitude_of(hours * 100 + minutes), negative, 5};
    break;
  case 1:
    v = {magnitude_of(hours * 100 + minutes), negative, 6, 1};
    break;
  case 2:
    v = {magnitude_of(hours * 10000 + minutes * 100 + seconds), negative, 9, 2};
    break;
  default:
    v = {magnitude_of(hours), negative, 3};
    break;
  }
  v.always_sign = true;
  // Alternative digits of a colon form are asked for with its first colon.
  return numeric(d, colons == 0 ? 'z' : ':', v);
}

} // namespace

extern "C" size_t nstrftime(char *s, size_t maxsize, const char *format, const struct tm *tp,
                            int ut, int ns) {
  return Engine(s, maxsize, tp, ut, ns).run(false, format);
}
