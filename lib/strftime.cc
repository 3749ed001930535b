// nstrftime, the time-formatting engine. How it is built:
//
// engine::run walks the format, copying plain bytes and handing each '%' to
// engine::directive. read_spec() reads the directive's flags, width and
// modifier into a `conversion`; the letter's row of `letters` says which
// modifiers it takes, ignores or refuses, what '#' does to its case and
// which producer makes it: the plain numeric fields from the row itself,
// the other numbers in engine::number, the zone offsets in engine::offset.
// Every producer ends in one of three writers: text() for text pieces
// (padding to the width, then the case flags), number_field() for numbers
// (sign, padding, digits and colons; short_number_field() is its shortcut
// for small plain fields), and nested() for %D %F %R %T, which runs a second
// engine over the sub-format. What depends on the locale comes from the C
// library: names and AM/PM strings from nl_langinfo, as strftime gives
// them, the rest (%c %x %X %r, the E and O forms) from strftime itself, one
// conversion at a time (from_c_library()). Each writer applies the room
// rule (fits()) before it stores; with a null buffer the engine only
// measures.
#include "strftime.h"

#include <ctype.h>
#include <langinfo.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "internal/printf/decimal-digits.h"
#include "internal/printf/fill-bytes.h"

namespace {

using i64 = int64_t;
using u64 = uint64_t;

// The C library formats one conversion at a time into this much room; text
// that does not fit is dropped rather than truncated.
constexpr size_t libc_buf_size = 1024;

// The pad flags keep their own characters, so a flag byte converts directly.
enum class pad_mode : char { none = 0, spaces = '_', off = '-', zeros = '0' };

// LEN bytes of SRC into DEST, each as the locale's toupper (copy_upper) or
// tolower (copy_lower) gives it.
void copy_upper(char *dest, const char *src, size_t len) {
  while (len-- > 0) dest[len] = static_cast<char>(toupper(static_cast<unsigned char>(src[len])));
}

void copy_lower(char *dest, const char *src, size_t len) {
  while (len-- > 0) dest[len] = static_cast<char>(tolower(static_cast<unsigned char>(src[len])));
}

struct conversion {
  pad_mode pad = pad_mode::none;
  bool upcase = false;
  bool lowcase = false;
  bool change_case = false; // '#'
  int width = -1;           // -1: none given
  char modifier = 0;        // 0, 'E' or 'O'
};
// A directive's conversion stays in engine::directive's frame and is
// changed there in place (read_spec, apply_case, engine::number): a copy of
// one just written field by field would make its next load wait for those
// stores, a cost the shortest directives notice.

// How a number is dressed beyond sign, padding and digits. Small enough to
// travel in a register.
struct number_style {
  int colons = 0;              // offsets: a colon before every second digit, up to two
  bool always_sign = false;    // offsets show '+' too
  bool spaces_default = false; // %e %k %l pad with spaces unless told otherwise
};
constexpr number_style spaces_style{0, false, true};

u64 magnitude_of(i64 v) { return v < 0 ? u64{0} - static_cast<u64>(v) : static_cast<u64>(v); }

using portkit::bytes::fill_bytes;
using portkit::decimal::kDigitPairs;

bool is_leap(i64 y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Day count from the Monday that starts ISO week 1 of YDAY's year.
i64 iso_days(i64 yday, i64 wday) { return yday - (yday - wday + 382) % 7 + 3; }

struct iso_week_pos {
  i64 adjustment; // -1, 0 or +1: the ISO year against the calendar year
  i64 days;       // days since the start of week 1 of the ISO year
};

iso_week_pos iso_week(const struct tm *tp) {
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

i64 hour12(const struct tm *tp) {
  return tp->tm_hour > 12 ? tp->tm_hour - 12 : tp->tm_hour == 0 ? 12 : tp->tm_hour;
}

// What a conversion does with the E and O modifiers: refuses it (the
// directive is invalid and printed as written), ignores it, or takes it.
// Every E form that is taken comes from the C library; a taken O asks the
// producer for the locale's alternative digits (%r hands it on to the C
// library too).
enum class modifier_use : unsigned char { refused, ignored, taken };

// How a conversion is produced (engine::directive).
enum class producer : unsigned char {
  invalid,   // the directive's own text, as written
  literal,   // `text`, one byte
  name,      // the locale's day or month name or AM/PM string
  zone,      // the zone's abbreviation
  c_library, // the C library's text for the conversion
  plain,     // one field of the time as a plain number (`value`)
  number,    // the other numbers: engine::number
  offset,    // the zone offset, %z and its colon forms
  nested,    // `text`, a sub-format, padded as a whole
};

// What the '#' flag does to the case of a text: nothing, upper case (the
// names) or lower case (AM/PM, the zone); %P is in lower case always.
enum class case_rule : unsigned char { none, hash_upcases, hash_lowcases, lower };

// The struct tm field (or the simple function of it) that a plain numeric
// conversion prints.
enum class tm_field : unsigned char {
  none,
  mday,
  hour,
  hour12,
  yday1,
  mon1,
  min,
  sec,
  week_sun,
  week_mon,
  wday,
  wday_iso
};

i64 field_value(tm_field f, const struct tm *tp) {
  switch (f) {
  case tm_field::none: break;
  case tm_field::mday: return tp->tm_mday;
  case tm_field::hour: return tp->tm_hour;
  case tm_field::hour12: return hour12(tp);
  case tm_field::yday1: return i64{tp->tm_yday} + 1;
  case tm_field::mon1: return i64{tp->tm_mon} + 1;
  case tm_field::min: return tp->tm_min;
  case tm_field::sec: return tp->tm_sec;
  case tm_field::week_sun: return (i64{tp->tm_yday} - tp->tm_wday + 7) / 7;
  case tm_field::week_mon: return (i64{tp->tm_yday} - (i64{tp->tm_wday} + 6) % 7 + 7) / 7;
  case tm_field::wday: return tp->tm_wday;
  case tm_field::wday_iso: return (i64{tp->tm_wday} + 6) % 7 + 1;
  }
  return 0;
}

// The texts of the literal and nested conversions, one pool of strings that
// the rows name by offset: the table holds no pointer, so it is read-only
// data the dynamic loader never relocates.
constexpr char kTexts[] = "%\0\n\0\t\0%m/%d/%y\0%Y-%m-%d\0%H:%M\0%H:%M:%S";

// The offset of the string T in kTexts. A T that is not there reads past
// the pool, which no constant evaluation accepts: the table below does not
// compile.
constexpr unsigned char text_at(const char *t) {
  size_t at = 0;
  while (at < sizeof kTexts) {
    size_t i = 0;
    while (t[i] != '\0' && t[i] == kTexts[at + i]) ++i;
    if (t[i] == '\0' && kTexts[at + i] == '\0') return static_cast<unsigned char>(at);
    while (kTexts[at] != '\0') ++at;
    ++at;
  }
  return static_cast<unsigned char>(kTexts[at]);
}

struct letter {
  producer make = producer::invalid;
  modifier_use e = modifier_use::refused;
  modifier_use o = modifier_use::refused;
  case_rule case_of = case_rule::none;
  // plain: at least DIGITS digits, padded with zeros or, for %e %k %l, with
  // spaces.
  unsigned char digits = 0;
  tm_field value = tm_field::none;
  unsigned char text = 0; // literal, nested: offset in kTexts
  number_style style = {};
};

// Every conversion letter, with what it does. A letter not set here is an
// invalid directive.
constexpr struct letter_table {
  letter by_letter[128];

  const letter &operator[](char c) const {
    static constexpr letter none{};
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 128 ? by_letter[u] : none;
  }

  constexpr void set(unsigned char c, letter l) { by_letter[c] = l; }
  constexpr void set_each(const char *cs, letter l) {
    for (; *cs != '\0'; ++cs) set(static_cast<unsigned char>(*cs), l);
  }
  constexpr void plain(unsigned char c, unsigned char digits, bool spaces, tm_field value,
                       modifier_use e = modifier_use::refused) {
    set(c, {.make = producer::plain,
            .e = e,
            .o = modifier_use::taken,
            .digits = digits,
            .value = value,
            .style = spaces ? spaces_style : number_style{}});
  }

  constexpr letter_table() : by_letter() {
    constexpr auto refused = modifier_use::refused, ignored = modifier_use::ignored,
                   taken = modifier_use::taken;
    set('%', {.make = producer::literal, .e = ignored, .o = ignored, .text = text_at("%")});
    set('n', {.make = producer::literal, .e = ignored, .o = ignored, .text = text_at("\n")});
    set('t', {.make = producer::literal, .e = ignored, .o = ignored, .text = text_at("\t")});

    set_each("aAbBh", {.make = producer::name, .case_of = case_rule::hash_upcases});
    set('p', {producer::name, ignored, ignored, case_rule::hash_lowcases});
    set('P', {producer::name, ignored, ignored, case_rule::lower});
    set('Z', {producer::zone, ignored, ignored, case_rule::hash_lowcases});

    set_each("cxX", {producer::c_library, taken, refused});
    set('r', {producer::c_library, taken, taken});

    set('C', {producer::number, taken, refused});
    set('y', {producer::number, taken, taken});
    set('Y', {producer::number, taken, refused});
    set_each("GgVN", {producer::number, refused, taken});
    set('s', {producer::number, ignored, ignored});

    plain('d', 2, false, tm_field::mday);
    plain('e', 2, true, tm_field::mday);
    plain('H', 2, false, tm_field::hour);
    plain('I', 2, false, tm_field::hour12);
    plain('k', 2, true, tm_field::hour);
    plain('l', 2, true, tm_field::hour12);
    plain('j', 3, false, tm_field::yday1);
    plain('m', 2, false, tm_field::mon1);
    plain('M', 2, false, tm_field::min);
    plain('S', 2, false, tm_field::sec);
    plain('U', 2, false, tm_field::week_sun);
    plain('W', 2, false, tm_field::week_mon);
    plain('w', 1, false, tm_field::wday);
    // %u ignores E, where the other plain fields refuse it.
    plain('u', 1, false, tm_field::wday_iso, ignored);

    set('z', {producer::offset, ignored, taken});
    set(':', {producer::offset, ignored, taken});

    set('D', {.make = producer::nested, .text = text_at("%m/%d/%y")});
    set('F', {.make = producer::nested, .text = text_at("%Y-%m-%d")});
    set('R', {.make = producer::nested, .e = ignored, .o = ignored, .text = text_at("%H:%M")});
    set('T', {.make = producer::nested, .e = ignored, .o = ignored, .text = text_at("%H:%M:%S")});
  }
} letters;

// Sets the case flags of a text as RULE says.
void apply_case(conversion &d, case_rule rule) {
  switch (rule) {
  case case_rule::none: break;
  case case_rule::hash_upcases:
    if (d.change_case) d.upcase = true;
    break;
  case case_rule::hash_lowcases:
    if (d.change_case) {
      d.upcase = false;
      d.lowcase = true;
    }
    break;
  case case_rule::lower:
    d.lowcase = true;
    if (d.change_case) d.upcase = false;
    break;
  }
}

// Reads the flags, width and modifier of a directive into D from F (just
// past its '%'), which is left on the conversion letter.
void read_spec(const char *&f, conversion &d) {
  // Most directives are a bare conversion letter: no flags, width or modifier.
  const char c = *f;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z' && c != 'E' && c != 'O')) return;
  for (;; ++f) {
    switch (*f) {
    case '_':
    case '-':
    case '0': d.pad = static_cast<pad_mode>(*f); continue;
    case '^': d.upcase = true; continue;
    case '#': d.change_case = true; continue;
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
}

class engine {
public:
  engine(char *s, size_t maxsize, const struct tm *tp, int ns)
      : s_(s), maxsize_(maxsize), tp_(tp), ns_(ns) {}

  size_t run(bool upcase, const char *format);

private:
  // The room rule: a piece of N bytes fits only if the terminating NUL still
  // fits after it. i_ < maxsize_ holds whenever maxsize_ is not 0.
  bool fits(size_t n) const { return n < maxsize_ - i_; }

  bool directive(const char *&f, bool upcase);
  bool number(conversion &d, char conv);
  bool text(const conversion &d, const char *src, size_t n);
  [[gnu::noinline]] bool number_field(const conversion &d, u64 magnitude, bool negative,
                                      int min_digits, number_style style = {});
  bool number_or_alternative_digits(const conversion &d, char conv, i64 v, int min_digits,
                                    number_style style = {});
  bool short_number_field(unsigned v, int min_digits, bool spaces);
  // Out of line, these three: their buffer or engines would otherwise
  // enlarge the frame of every directive.
  [[gnu::noinline]] bool from_c_library(const conversion &d, char conv, bool padded);
  [[gnu::noinline]] bool name(const conversion &d, char conv);
  [[gnu::noinline]] bool nested(const conversion &d, const char *sub);
  bool offset(const conversion &d, int colons);

  char *s_;
  size_t maxsize_;
  size_t i_ = 0;
  const struct tm *tp_;
  int ns_;
};

size_t engine::run(bool upcase, const char *format) {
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
bool engine::directive(const char *&f, bool upcase) {
  const char *const percent = f;
  conversion d;
  d.upcase = upcase;
  read_spec(++f, d);
  const char conv = *f;
  if (conv == '\0') {
    // The format ends inside the directive: what there is of it is the text,
    // and the main loop must stop on the NUL.
    const bool ok = text(d, percent, static_cast<size_t>(f - percent));
    --f;
    return ok;
  }
  auto invalid = [&] { return text(d, percent, static_cast<size_t>(f + 1 - percent)); };
  const letter &l = letters[conv];
  if (d.modifier != 0) {
    const modifier_use use = d.modifier == 'E' ? l.e : l.o;
    if (use == modifier_use::refused) return invalid();
    if (use == modifier_use::ignored)
      d.modifier = 0;
    else if (d.modifier == 'E')
      return from_c_library(d, conv, true);
  }

  switch (l.make) {
  case producer::invalid: return invalid();
  case producer::literal: return text(d, kTexts + l.text, 1);
  case producer::name: apply_case(d, l.case_of); return name(d, conv);
  case producer::zone: {
    apply_case(d, l.case_of);
    const char *zone = tp_->tm_zone != nullptr ? tp_->tm_zone : "";
    return text(d, zone, strlen(zone));
  }
  case producer::c_library: return from_c_library(d, conv, true);
  case producer::plain:
    return number_or_alternative_digits(d, conv, field_value(l.value, tp_), l.digits, l.style);
  case producer::number: return number(d, conv);
  case producer::offset: {
    if (conv == 'z') return offset(d, 0);
    const char *z = f;
    while (*z == ':') ++z;
    const long colons = z - f;
    if (*z != 'z') return invalid();
    // Four colons or more: the whole "%::::z" is the invalid directive, so
    // a width pads it as one piece and '^' applies to all of it.
    f = z;
    if (colons > 3) return invalid();
    return offset(d, static_cast<int>(colons));
  }
  case producer::nested: return nested(d, kTexts + l.text);
  }
  return invalid();
}

// The numbers that are not one plain field: the century, the year, the
// ISO 8601 week-based year and week, nanoseconds and the seconds since the
// Epoch.
bool engine::number(conversion &d, char conv) {
  const struct tm *tp = tp_;
  const i64 y = tp->tm_year;
  switch (conv) {
  case 'C': {
    i64 century = y / 100 + 19;
    if (century > 0 && y % 100 < 0) --century;
    return number_field(d, magnitude_of(century), y < -1900, 2);
  }
  case 'y': {
    i64 yy = y % 100;
    if (yy < 0) yy = y < -1900 ? -yy : yy + 100;
    return number_or_alternative_digits(d, conv, yy, 2);
  }
  case 'Y': return number_or_alternative_digits(d, conv, y + 1900, 4);
  case 'G':
  case 'g':
  case 'V': {
    const iso_week_pos w = iso_week(tp);
    if (conv == 'V') return number_or_alternative_digits(d, conv, w.days / 7 + 1, 2);
    if (conv == 'G') return number_or_alternative_digits(d, conv, y + 1900 + w.adjustment, 4);
    i64 gg = (y % 100 + w.adjustment) % 100;
    if (gg < 0) gg = y < -1900 - w.adjustment ? -gg : gg + 100;
    return number_or_alternative_digits(d, conv, gg, 2);
  }
  case 'N': {
    // A width is the number of digits, the nanoseconds cut to them.
    i64 v = ns_;
    if (d.width < 0) {
      d.width = 9;
    } else if (d.width <= 8) {
      for (int k = 9 - d.width; k > 0; --k) v /= 10;
    }
    return number_or_alternative_digits(d, conv, v, d.width);
  }
  default: { // 's'
    struct tm copy = *tp;
    const i64 t = mktime(&copy);
    return number_field(d, magnitude_of(t), t < 0, 1);
  }
  }
}

bool engine::text(const conversion &d, const char *src, size_t n) {
  const size_t width = d.width < 0 ? 0 : static_cast<size_t>(d.width);
  const size_t total = n > width ? n : width;
  if (!fits(total)) return false;
  if (s_ != nullptr) {
    char *p = s_ + i_;
    const size_t pad = total - n;
    // Most texts have no padding; the fill is for those that do.
    if (pad != 0) fill_bytes(p, d.pad == pad_mode::zeros ? '0' : ' ', pad);
    p += pad;
    if (d.lowcase)
      copy_lower(p, src, n);
    else if (d.upcase)
      copy_upper(p, src, n);
    else
      memcpy(p, src, n);
  }
  i_ += total;
  return true;
}

bool engine::number_field(const conversion &d, u64 magnitude, bool negative, int min_digits,
                          number_style style) {
  // Colon positions are fixed, so an offset has digits up to the left of its
  // last colon however small the value.
  const int last_colon = 2 * style.colons;
  int ndigits = static_cast<int>(portkit::decimal::decimal_digits(magnitude));
  if (ndigits <= last_colon) ndigits = last_colon + 1;
  const size_t len = static_cast<size_t>(ndigits + style.colons);
  const char sign = negative ? '-' : style.always_sign ? '+' : 0;
  const size_t sign_len = sign != 0 ? 1 : 0;
  const i64 min = d.width > min_digits ? d.width : min_digits;
  size_t shortfall = 0;
  if (d.pad != pad_mode::off) {
    const i64 s = min - static_cast<i64>(len + sign_len);
    if (s > 0) shortfall = static_cast<size_t>(s);
  }
  const bool spaces =
      d.pad == pad_mode::spaces || (d.pad == pad_mode::none && style.spaces_default);

  const size_t total = sign_len + shortfall + len;
  if (!fits(total)) return false;
  if (s_ != nullptr) {
    char *out = s_ + i_;
    if (spaces && shortfall != 0) {
      fill_bytes(out, ' ', shortfall);
      out += shortfall;
    }
    if (sign != 0) *out++ = sign;
    if (!spaces && shortfall != 0) {
      fill_bytes(out, '0', shortfall);
      out += shortfall;
    }
    // Digits from the right: two at a time, or one at a time between colons.
    char *p = out + len;
    u64 m = magnitude;
    if (style.colons == 0) {
      portkit::decimal::put_decimal(p, m);
    } else {
      for (int k = 0; k < ndigits; ++k) {
        if (k > 0 && k % 2 == 0 && k <= last_colon) *--p = ':';
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
      }
    }
  }
  i_ += total;
  return true;
}

// A number that the O modifier may turn into the locale's alternative digits.
inline bool engine::number_or_alternative_digits(const conversion &d, char conv, i64 v,
                                                 int min_digits, number_style style) {
  if (d.modifier == 'O' && v >= 0) return from_c_library(d, conv, false);
  // Most fields: no width or pad flag, and a value of up to four digits.
  if (d.width < 0 && d.pad == pad_mode::none && v >= 0 && v < 10000 && min_digits <= 4)
    return short_number_field(static_cast<unsigned>(v), min_digits, style.spaces_default);
  return number_field(d, magnitude_of(v), v < 0, min_digits, style);
}

// What number_field gives for magnitude V below 10000 without sign, width or pad
// flag: the digits, raised to MIN_DIGITS with zeros or, with SPACES,
// spaces.
inline bool engine::short_number_field(unsigned v, int min_digits, bool spaces) {
  const int ndigits = v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
  const int len = ndigits > min_digits ? ndigits : min_digits;
  if (!fits(static_cast<size_t>(len))) return false;
  if (s_ != nullptr) {
    char *out = s_ + i_;
    const char *high = &kDigitPairs.text[2 * (v / 100)], *low = &kDigitPairs.text[2 * (v % 100)];
    switch (len) {
    case 1: out[0] = low[1]; break;
    case 2: memcpy(out, low, 2); break;
    case 3:
      out[0] = high[1];
      memcpy(out + 1, low, 2);
      break;
    default:
      memcpy(out, high, 2);
      memcpy(out + 2, low, 2);
      break;
    }
    if (spaces)
      for (int k = 0; k < len - ndigits; ++k) out[k] = ' ';
  }
  i_ += static_cast<size_t>(len);
  return true;
}

// One conversion through the C library. The leading blank makes a legitimately
// empty result (an empty AM/PM string) distinguishable from failure.
bool engine::from_c_library(const conversion &d, char conv, bool padded) {
  char fmt[5] = {' ', '%'};
  size_t k = 2;
  if (d.modifier != 0) fmt[k++] = d.modifier;
  fmt[k++] = conv;
  fmt[k] = '\0';
  char buf[libc_buf_size];
  const size_t n = strftime(buf, sizeof buf, fmt, tp_);
  if (n == 0) return true;
  if (padded) return text(d, buf + 1, n - 1);
  conversion bare = d;
  bare.width = -1;
  return text(bare, buf + 1, n - 1);
}

// The locale's string that the C library's strftime gives for %a %A %b %B
// %h and %p without a modifier, or null where it has a text of its own (a
// day or month out of range).
const char *locale_name(char conv, const struct tm *tp) {
  const int wday = tp->tm_wday, mon = tp->tm_mon;
  switch (conv) {
  case 'a': return wday >= 0 && wday <= 6 ? nl_langinfo(ABDAY_1 + wday) : nullptr;
  case 'A': return wday >= 0 && wday <= 6 ? nl_langinfo(DAY_1 + wday) : nullptr;
  case 'b':
  case 'h': return mon >= 0 && mon <= 11 ? nl_langinfo(ABMON_1 + mon) : nullptr;
  case 'B': return mon >= 0 && mon <= 11 ? nl_langinfo(MON_1 + mon) : nullptr;
  default: return nl_langinfo(tp->tm_hour > 11 ? PM_STR : AM_STR);
  }
}

// A name or AM/PM string: the locale's own, as the C library would give it
// (compared over every such conversion and flag by the tests), which saves
// a call of strftime.
bool engine::name(const conversion &d, char conv) {
  const char *s = locale_name(conv, tp_);
  if (s == nullptr) return from_c_library(d, conv, true);
  return text(d, s, strlen(s));
}

// A composite conversion, padded as a whole; the inner conversions keep their
// own defaults. Padding needs the length first, so a width costs a measuring
// pass before the writing pass; without one the text is simply written, and
// since the sub-formats all have literal bytes, 0 from the inner engine can
// only mean that they did not fit.
bool engine::nested(const conversion &d, const char *sub) {
  const size_t width = d.width < 0 ? 0 : static_cast<size_t>(d.width);
  if (width == 0 || s_ == nullptr) {
    const size_t len =
        engine(s_ != nullptr ? s_ + i_ : nullptr, maxsize_ - i_, tp_, ns_).run(d.upcase, sub);
    const size_t total = len > width ? len : width;
    if (len == 0 || !fits(total)) return false;
    i_ += total;
    return true;
  }
  const size_t len = engine(nullptr, SIZE_MAX, tp_, ns_).run(d.upcase, sub);
  const size_t total = len > width ? len : width;
  if (!fits(total)) return false;
  const size_t pad = total - len;
  fill_bytes(s_ + i_, d.pad == pad_mode::zeros ? '0' : ' ', pad);
  engine(s_ + i_ + pad, maxsize_ - i_ - pad, tp_, ns_).run(d.upcase, sub);
  i_ += total;
  return true;
}

bool engine::offset(const conversion &d, int colons) {
  if (tp_->tm_isdst < 0) return true; // unknown offset: nothing, not even padding
  // Only the low 32 bits count; everything after is in 64 bits, because
  // hours * 10000 of an absurd offset does not fit in 32.
  const i64 diff = static_cast<int32_t>(tp_->tm_gmtoff);
  const i64 hours = diff / 3600, minutes = diff / 60 % 60, seconds = diff % 60;
  const bool negative = diff < 0;
  // The shortest exact form shows seconds, else minutes, else hours alone.
  int form = colons;
  if (colons == 3) form = seconds != 0 ? 2 : minutes != 0 ? 1 : 3;

  // Alternative digits of a colon form are asked for with its first colon.
  if (d.modifier == 'O' && !negative) return from_c_library(d, colons == 0 ? 'z' : ':', false);
  switch (form) {
  case 0: return number_field(d, magnitude_of(hours * 100 + minutes), negative, 5, {0, true});
  case 1: return number_field(d, magnitude_of(hours * 100 + minutes), negative, 6, {1, true});
  case 2:
    return number_field(d, magnitude_of(hours * 10000 + minutes * 100 + seconds), negative, 9,
                        {2, true});
  default: return number_field(d, magnitude_of(hours), negative, 3, {0, true});
  }
}

} // namespace

// Universal time changes nothing: offsets come from tm_gmtoff and %s from
// mktime on a copy, so UT is taken for the interface's sake only.
extern "C" size_t nstrftime(char *s, size_t maxsize, const char *format, const struct tm *tp,
                            [[maybe_unused]] int ut, int ns) {
  return engine(s, maxsize, tp, ns).run(false, format);
}
