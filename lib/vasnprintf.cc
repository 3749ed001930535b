// The formatting engine, in two passes over the format.
//
// Layers, from the bottom: the directive reader (printf-directive.h) and
// the argument fetcher (printf-fetch.h), shared with printf_parse and
// printf_fetchargs; the router (printf-route.h), which alone decides which
// converter takes a directive; the converters (printf-native.h for
// integers, characters, strings and pointers, printf-float.h for floating
// point, with long double NaNs signless), which describe a field for
// the writer (printf-write.h); and here the output buffer (class output:
// the room rules and the INT_MAX limit of one directive), the conversions
// both passes share (class converter), the full pass (class engine) and the
// one pass (class one_pass). No directive is handed to the C library.
//
// The one pass walks a format without positions once, taking each
// argument with va_arg as its directive is met. At the first directive it
// does not take (a position, a malformed directive) it
// gives up and the full pass starts again from the beginning with the
// untouched argument list. A "%n" is stored by the one pass only once the
// rest of the format is known to need no restart.
#include "vasnprintf.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <type_traits>

#include "printf-args.h"
#include "internal/interface/errno-saver.h"
#include "internal/printf/float-bits.h"
#include "internal/printf/printf-conversion.h"
#include "internal/printf/printf-float.h"
#include "internal/printf/printf-directive.h"
#include "internal/printf/printf-fetch.h"
#include "internal/printf/printf-native.h"
#include "internal/printf/printf-number.h"
#include "internal/printf/printf-outdigits.h"
#include "internal/printf/printf-route.h"
#include "internal/printf/printf-wide.h"
#include "internal/printf/printf-width.h"
#include "printf-parse.h"
#include "internal/printf/printf-write.h"
#include "internal/interface/saturating.h"

namespace {

using portkit::add_sat;
using portkit::printf_route::route;
using portkit::printf_write::field;
namespace native = portkit::printf_native;
namespace reader = portkit::printf_directive_reader;
namespace fetch = portkit::printf_fetch;

constexpr size_t twice_sat(size_t a) { return portkit::mul_sat(a, size_t{2}); }

// The longest text of one directive: with its NUL and the spare byte of
// the room rule it needs INT_MAX bytes, the most an int result can report.
constexpr size_t kLongestField = static_cast<size_t>(INT_MAX) - 2;

// How much room a converted text needs before it is written.
enum class fit : unsigned char {
  // Its NUL and one spare byte (the room rule, below), growth at least
  // doubling: the engine's own conversions follow it so that a result lands
  // in the caller's buffer or a heap block of the same capacity whichever
  // path produced it.
  spare,
  // Its NUL only (the long double special text).
  nul,
};

// The output buffer: the caller's (or none) until it first has to grow, a
// heap block from then on.
class output {
public:
  output(char *caller, size_t size)
      : out_(caller), caller_(caller), capacity_(caller ? size : 0), initial_(capacity_) {}

  char *data() const { return out_; }
  size_t length = 0;

  // Literal text: room for the bytes alone (the NUL is made room for at
  // the end).
  bool append(const char *text, size_t n) {
    if (n == 0) return true;
    if (n > capacity_ - length && !grow(add_sat(length, n))) return false;
    portkit::printf_write::copy_bytes(out_ + length, text, n);
    length += n;
    return true;
  }

  // The end of the text, when N more bytes fit with the spare-byte rule;
  // null when they do not.
  char *room_for(size_t n) const {
    return n <= kLongestField && n + 2 <= capacity_ - length ? out_ + length : nullptr;
  }

  // A converted field, with the room RULE; 0 or the errno. One directive's
  // text is at most kLongestField bytes, whichever path produces it.
  int put(const field &f, fit rule) {
    if (int err = make_room(f.length(), rule)) return err;
    f.write(out_ + length);
    length += f.length();
    return 0;
  }
  // The same for a field whose body BODY(q) writes at q.
  template <class Body> int put_with(const field &f, Body &&body) {
    if (int err = make_room(f.length(), fit::spare)) return err;
    char *q = f.write_head(out_ + length);
    body(q);
    f.write_tail(q + f.body_len);
    length += f.length();
    return 0;
  }

  // A field whose body BODY writes (BODY.write(q) puts f.body_len bytes at
  // q), with the spare-byte rule; 0 or the errno.
  template <class Body> int put_body(const field &f, const Body &body) {
    const size_t len = f.length();
    if (len > kLongestField) return EOVERFLOW;
    if (!reserve_spare() || (!fits_spare(len, spare_room()) && !grow_spare(len))) return ENOMEM;
    char *q = f.write_head(out_ + length);
    body.write(q);
    f.write_tail(q + f.body_len);
    length += len;
    return 0;
  }

  // The room rule, the one a C library snprintf writing here would need,
  // which decides when a result stays in the caller's buffer. A conversion
  // is never offered fewer than 2 bytes ...
  bool reserve_spare() { return ensure(add_sat<size_t>(length, 2)); }
  // ... nor more than INT_MAX, the most an int result can report ...
  size_t spare_room() const {
    const size_t room = capacity_ - length;
    return room > INT_MAX ? INT_MAX : room;
  }
  // ... and a text of LEN bytes fits ROOM only with one spare byte beyond
  // its NUL.
  static bool fits_spare(size_t len, size_t room) { return len + 1 < room; }
  // Room for a text of LEN bytes that did not fit: at least twice the
  // capacity, so that one retry suffices.
  bool grow_spare(size_t len) {
    const size_t needed = add_sat(length, len + 2);
    const size_t doubled = twice_sat(capacity_);
    return ensure(needed > doubled ? needed : doubled);
  }

  // Terminates the text and gives back the capacity it does not use.
  bool finish() {
    if (!ensure(add_sat<size_t>(length, 1))) return false;
    out_[length] = '\0';
    // Not null now: a heap block is whatever is not the caller's buffer.
    if (out_ != caller_ && length + 1 < capacity_) {
      const portkit::errno_saver keep; // a failed shrink is no failure of the call
      if (char *shrunk = static_cast<char *>(realloc(out_, length + 1))) {
        out_ = shrunk;
        capacity_ = length + 1;
      }
    }
    return true;
  }

  // Drops the text: back to the caller's buffer, nothing allocated.
  void discard() {
    if (on_heap()) free(out_);
    out_ = caller_;
    capacity_ = initial_;
    length = 0;
  }

private:
  bool on_heap() const { return out_ != nullptr && out_ != caller_; }

  int make_room(size_t len, fit rule) {
    if (len > kLongestField) return EOVERFLOW;
    if (rule == fit::spare) {
      if (!reserve_spare() || (!fits_spare(len, spare_room()) && !grow_spare(len))) return ENOMEM;
    } else if (len >= capacity_ - length && !ensure(add_sat(length, len))) {
      return ENOMEM;
    }
    return 0;
  }

  // Makes room for NEEDED bytes; false when that fails (nothing changed).
  bool ensure(size_t needed) { return needed <= capacity_ || grow(needed); }

  __attribute__((noinline)) bool grow(size_t needed) {
    size_t capacity = capacity_ == 0 ? 12 : twice_sat(capacity_);
    if (capacity < needed) capacity = needed;
    if (capacity == SIZE_MAX) return false;
    char *grown;
    if (on_heap()) {
      grown = static_cast<char *>(realloc(out_, capacity));
    } else {
      grown = static_cast<char *>(malloc(capacity));
      if (grown != nullptr && out_ != nullptr && length > 0) memcpy(grown, out_, length);
    }
    if (grown == nullptr) return false;
    out_ = grown;
    capacity_ = capacity;
    return true;
  }

  char *out_;
  char *const caller_;
  size_t capacity_;
  const size_t initial_;
};

// Stores the count N into the object a "%n" slot points to, in its width.
void store_count(const printf_arg_slot &s, size_t n) {
  switch (s.kind) {
  case SLOT_COUNT_SIGNED_CHAR: *s.a.a_count_schar_pointer = static_cast<signed char>(n); break;
  case SLOT_COUNT_SHORT: *s.a.a_count_short_pointer = static_cast<short>(n); break;
  case SLOT_COUNT_INT: *s.a.a_count_int_pointer = static_cast<int>(n); break;
  case SLOT_COUNT_LONG: *s.a.a_count_long_pointer = static_cast<long>(n); break;
  case SLOT_COUNT_LONG_LONG: *s.a.a_count_longlong_pointer = static_cast<long long>(n); break;
  default: abort();
  }
}

// The DIGITS digits of MAG in CONVERSION's base at Q, spread to LEN bytes
// with the separators of NM's grouping between the groups.
// The digits are made aside and copied a group at a time, each with moves
// of fixed size: a group is a few bytes, too few for a library call.
PORTKIT_PRINTF_COMPACT __attribute__((noinline)) void
put_grouped(char *q, char conversion, uint64_t mag, size_t digits, size_t len,
            const portkit::printf_float::numeric &nm) {
  char buf[native::kIntegerBuffer];
  const char *src = buf + sizeof buf;
  native::put_digits(conversion, mag, buf + sizeof buf);
  char *dst = q + len;
  const char *g = nm.grouping;
  size_t group = static_cast<size_t>(*g);
  bool repeating = false, last = len == digits;
  for (;;) {
    const size_t n = last || group >= digits ? digits : group;
    dst -= n;
    src -= n;
    portkit::printf_write::copy_bytes(dst, src, n);
    digits -= n;
    if (digits == 0) return;
    dst -= nm.separator_len;
    portkit::printf_write::copy_bytes(dst, nm.separator, nm.separator_len);
    if (!repeating) {
      ++g;
      if (portkit::printf_float::ends_grouping(*g))
        last = true;
      else if (*g == 0)
        repeating = true;
      else
        group = static_cast<size_t>(*g);
    }
  }
}

// The conversions of this library, shared by both passes: each writes one
// directive's text at the end of the output.
class converter {
public:
  converter(char *out_buf, size_t size) : out(out_buf, size) {}

  // Produces DP, whose route is R, with its value S and its '*' arguments
  // in SLOTS; a plain one through bare() first unless the caller has tried
  // that (kTryBare false). Returns 0 or the errno.
  template <bool kTryBare = true>
  __attribute__((always_inline)) int produce(const printf_directive &dp,
                                             const printf_arg_slot *slots, const printf_arg_slot &s,
                                             route r) {
    switch (r) {
    case route::floating: return floating(dp, slots, s.a.a_double);
    case route::long_floating: return long_floating(dp, slots, s.a.a_longdouble);
    case route::special: return special(dp, slots);
    default:
      if (kTryBare && plain(dp) && bare(dp.conversion_char, s)) return 0;
      return general(dp, slots, s, r);
    }
  }
  // Whether DP has no flags, width or precision: bare() may write it.
  static bool plain(const printf_directive &dp) {
    return dp.flag_bits == 0 && dp.width_text_start == nullptr &&
           dp.precision_text_start == nullptr;
  }

  // An integer, narrow character or narrow string of CONVERSION with no
  // flags, width or precision: written in place when it fits with the
  // spare byte; false (nothing done) leaves it, growth included, to the
  // general path.
  bool bare(char conversion, const printf_arg_slot &s);
  // The same for an integer of magnitude MAG in CONVERSION's base ('d' for
  // every decimal one), a string and a character, padded with blanks to
  // WIDTH (on the right when LEFT): the '-' flag and a width are all the
  // one pass's bare directives may have.
  template <char conversion>
  __attribute__((always_inline)) bool bare_integer(uint64_t mag, bool negative, size_t width = 0,
                                                   bool left = false) {
    const size_t n = native::digit_count(conversion, mag) + negative;
    char *q = padded(n, width, left);
    if (q == nullptr) return false;
    if (negative) *q = '-';
    native::put_digits(conversion, mag, q + n);
    return true;
  }
  // A decimal integer with the grouping flag, in the groups of the locale.
  __attribute__((noinline)) bool bare_grouped(uint64_t mag, bool negative, size_t width,
                                              bool left) {
    const portkit::printf_float::numeric &nm = env.separators();
    const size_t digits = portkit::printf_write::decimal_digits(mag);
    const size_t grouped =
        digits + portkit::printf_float::separator_count(digits, nm) * nm.separator_len;
    char *q = padded(grouped + negative, width, left);
    if (q == nullptr) return false;
    if (negative) *q++ = '-';
    put_grouped(q, 'd', mag, digits, grouped, nm);
    return true;
  }
  __attribute__((always_inline)) bool bare_string(const char *str, size_t width = 0,
                                                  bool left = false) {
    const size_t n = strlen(str);
    char *q = padded(n, width, left);
    if (q == nullptr) return false;
    portkit::printf_write::copy_bytes(q, str, n);
    return true;
  }
  __attribute__((always_inline)) bool bare_character(int c, size_t width = 0, bool left = false) {
    char *q = padded(1, width, left);
    if (q == nullptr) return false;
    *q = static_cast<char>(c);
    return true;
  }
  int general(const printf_directive &dp, const printf_arg_slot *slots, const printf_arg_slot &s,
              route r);

  portkit::printf_route::floating_env env;
  portkit::printf_wide::charset_env text;
  // Where the texts go.
  output out;

  // A double in CONVERSION ("fFeEgGaA") with the options OP; 0 or the
  // errno.
  int floating(const native::options &op, char conversion, double x);
  // "%ls" and "%lc" with the options OP; 0 or the errno.
  int wide_string(const native::options &op, const wchar_t *ws);
  int wide_string_slow(const native::options &op, const wchar_t *ws, size_t limit);
  int wide_character(const native::options &op, wint_t c);

private:
  int floating(const printf_directive &dp, const printf_arg_slot *slots, double x);
  int long_floating(const printf_directive &dp, const printf_arg_slot *slots, long double x);
  template <typename Float> int any_floating(const native::options &op, char conversion, Float x);
  int nonfinite(const native::options &op, char conversion, bool negative, bool nan);
  int hexadecimal(const native::options &op, char conversion, const portkit::float_bits::hex &h);
  int grouped(const native::options &op, char conversion, const printf_arg_slot &s);
  int localized_integer(const native::options &op, char conversion, const printf_arg_slot &s);
  int localize(size_t start, field f);
  template <size_t Limbs, size_t Words>
  int decimal(const native::options &op, char conversion, portkit::float_bits::binary<Words> &b);
  int special(const printf_directive &dp, const printf_arg_slot *slots);

  // Room for a text of N bytes padded to WIDTH, with the spare byte: the
  // padding written and the output's length counted, the place of the text
  // returned; null (nothing done) when it does not fit.
  __attribute__((always_inline)) char *padded(size_t n, size_t width, bool left) {
    const size_t total = n < width ? width : n;
    char *q = out.room_for(total);
    if (q == nullptr) return nullptr;
    out.length += total;
    if (total == n) return q;
    if (left) {
      portkit::printf_write::fill_bytes(q + n, ' ', total - n);
      return q;
    }
    portkit::printf_write::fill_bytes(q, ' ', total - n);
    return q + (total - n);
  }
};

// Most directives are a bare "%d", "%s" or "%c", whose text is the
// value's alone. The kind of the value tells its route: only 'd' and 'i'
// take signed integers, only 's' a narrow string and only 'c' a narrow
// character; an unsigned integer is 'o', 'u', 'x' or 'X'.
bool converter::bare(char conversion, const printf_arg_slot &s) {
  uint64_t mag;
  int64_t v;
  bool negative = false;
  switch (s.kind) {
  case SLOT_INT: v = s.a.a_int; break;
  case SLOT_LONG: v = s.a.a_long; break;
  case SLOT_LONG_LONG: v = s.a.a_longlong; break;
  case SLOT_SIGNED_CHAR: v = s.a.a_schar; break;
  case SLOT_SHORT: v = s.a.a_short; break;
  case SLOT_STRING: return bare_string(s.a.a_string);
  case SLOT_CHAR: return bare_character(s.a.a_char);
  case SLOT_UNSIGNED_INT: mag = s.a.a_uint; goto digits;
  case SLOT_UNSIGNED_LONG: mag = s.a.a_ulong; goto digits;
  case SLOT_UNSIGNED_LONG_LONG: mag = s.a.a_ulonglong; goto digits;
  case SLOT_UNSIGNED_CHAR: mag = s.a.a_uchar; goto digits;
  case SLOT_UNSIGNED_SHORT: mag = s.a.a_ushort; goto digits;
  default: return false;
  }
  negative = v < 0;
  mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
digits:
  switch (conversion) {
  case 'o': return bare_integer<'o'>(mag, false);
  case 'x':
  case 'X': { // one copy of the hex loop for both cases
    namespace write = portkit::printf_write;
    const size_t n = write::hex_digits(mag);
    char *q = padded(n, 0, false);
    if (q == nullptr) return false;
    write::put_hex(q + n, mag, conversion == 'x' ? write::kLowerHex : write::kUpperHex);
    return true;
  }
  default: return bare_integer<'d'>(mag, negative); // 'd', 'i' and 'u'
  }
}

int converter::general(const printf_directive &dp, const printf_arg_slot *slots,
                       const printf_arg_slot &s, route r) {
  native::options op;
  if (!native::read_options(dp, slots, op)) return EOVERFLOW;
  field f;
  char buf[native::kIntegerBuffer];
  switch (r) {
  case route::integer:
    if (env.localized(op.flags, dp.conversion_char))
      return localized_integer(op, dp.conversion_char, s);
    if ((op.flags & DF_GROUPING) != 0) return grouped(op, dp.conversion_char, s);
    native::integer_field(op, dp.conversion_char, s, buf + sizeof buf, f);
    break;
  case route::pointer: native::pointer_field(op, s.a.a_pointer, buf + sizeof buf, f); break;
  case route::character:
    buf[0] = static_cast<char>(s.a.a_char);
    native::text_field(op, buf, 1, f);
    break;
  case route::string: native::string_field(op, s.a.a_string, f); break;
  case route::wide_character: return wide_character(op, s.a.a_wide_char);
  case route::wide_string: return wide_string(op, s.a.a_wide_string);
  default: abort();
  }
  return out.put(f, fit::spare);
}

int converter::wide_character(const native::options &op, wint_t c) {
  char buf[portkit::printf_wide::kCharBytes];
  const long n = portkit::printf_wide::wide_char(text.kind(), c, buf);
  if (n < 0) return EILSEQ;
  // wcrtomb writes at most MB_LEN_MAX bytes: said for the compiler.
  const size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf;
  field f;
  native::text_field(op, buf, len, f);
  return out.put(f, fit::spare);
}

// Wide text bodies up to this size are converted on the stack.
constexpr size_t kWideStackSize = 1024;

int converter::wide_string(const native::options &op, const wchar_t *ws) {
  namespace wide = portkit::printf_wide;
  const wide::charset cs = text.kind();
  const size_t limit = op.has_precision ? op.precision : SIZE_MAX;
  const wide::measure m = wide::measure_fast(cs, ws, limit);
  if (m.err != 0) return m.err;
  field f;
  if (!m.slow) {
    native::text_field(op, nullptr, m.bytes, f);
    return out.put_with(f, [&](char *q) { wide::write_fast(ws, m, q); });
  }
  return wide_string_slow(op, ws, limit);
}

// Wide text that the C library's converters take (an encoding this library
// does not write itself): rare, so kept small rather than fast.
__attribute__((noinline, cold)) int converter::wide_string_slow(const native::options &op,
                                                                const wchar_t *ws, size_t limit) {
  char stack[kWideStackSize];
  portkit::printf_wide::slow_text t(stack, sizeof stack);
  if (int err = t.convert(ws, limit)) return err;
  field f;
  native::text_field(op, t.data(), t.length(), f);
  return out.put(f, fit::spare);
}

// A NaN or an infinity, for both types and both converters.
__attribute__((noinline, cold)) int converter::nonfinite(const native::options &op, char conversion,
                                                         bool negative, bool nan) {
  field f;
  native::nonfinite_field(op, conversion, negative, nan, f);
  return out.put(f, fit::spare);
}

template <size_t Limbs, size_t Words>
int converter::decimal(const native::options &op, char conversion,
                       portkit::float_bits::binary<Words> &b) {
  if (b.what == portkit::float_bits::kind::infinity || b.what == portkit::float_bits::kind::nan)
    return nonfinite(op, conversion, b.negative, b.what == portkit::float_bits::kind::nan);
  if (native::floating_overflows(op, conversion)) return EOVERFLOW;
  field f;
  portkit::printf_float::decimal_text<Limbs> text;
  const portkit::printf_float::numeric &nm = env.numeric((op.flags & DF_GROUPING) != 0);
  if (!text.describe(op, conversion, b, env.mode(), nm, f)) return EOVERFLOW;
  const size_t start = out.length;
  if (int err = out.put_body(f, text)) return err;
  return env.localized(op.flags, conversion) ? localize(start, f) : 0;
}

// The floating-point field F, written in ASCII at START, again in the
// locale's digits: its padding stays as the ASCII text measured it.
__attribute__((noinline, cold)) int converter::localize(size_t start, field f) {
  const size_t n = f.body_len;
  portkit::printf_outdigits::text ascii;
  char *a = ascii.reserve(n);
  if (a == nullptr) return ENOMEM;
  memcpy(a, out.data() + start + f.head_length(), n);
  const portkit::printf_outdigits::translation &tr = env.outdigits();
  f.body_len = tr.length(a, n);
  out.length = start;
  return out.put_with(f, [&](char *q) { tr.write(a, n, q); });
}

// A decimal integer with the 'I' flag: its digits (grouped, when asked)
// in the locale's, and then its precision and width in their bytes.
__attribute__((noinline, cold)) int
converter::localized_integer(const native::options &op, char conversion, const printf_arg_slot &s) {
  uint64_t mag;
  const bool negative = native::integer_value(s, mag);
  field f;
  if (conversion != 'u') f.put_sign(negative, op.flags);
  size_t n = native::digit_count(conversion, mag);
  if (op.has_precision && op.precision == 0 && mag == 0) n = 0; // "%.0d" of 0 is empty
  const portkit::printf_float::numeric ungrouped;
  const portkit::printf_float::numeric &nm =
      (op.flags & DF_GROUPING) != 0 ? env.separators() : ungrouped;
  const size_t len = n + portkit::printf_float::separator_count(n, nm) * nm.separator_len;
  portkit::printf_outdigits::text ascii;
  char *a = ascii.reserve(len);
  if (a == nullptr) return ENOMEM;
  if (n != 0) put_grouped(a, conversion, mag, n, len, nm);
  const portkit::printf_outdigits::translation &tr = env.outdigits();
  f.body_len = tr.length(a, len);
  if (op.has_precision && op.precision > f.body_len) f.zeros = op.precision - f.body_len;
  f.left = (op.flags & DF_LEFT) != 0;
  f.widen(op.width, !f.left && !op.has_precision && (op.flags & DF_ZERO) != 0);
  return out.put_with(f, [&](char *q) { tr.write(a, len, q); });
}

// An integer with the grouping flag: its digits in the groups of the
// locale, written straight into the output. The precision counts the
// separators' bytes, and neither its zeros nor the '0' flag's are grouped,
// as in the C library.
PORTKIT_PRINTF_COMPACT __attribute__((noinline)) int
converter::grouped(const native::options &op, char conversion, const printf_arg_slot &s) {
  struct body {
    char conversion;
    uint64_t mag;
    size_t digits;
    size_t len;
    const portkit::printf_float::numeric *nm;
    void write(char *q) const {
      if (digits != 0) put_grouped(q, conversion, mag, digits, len, *nm);
    }
  } b;
  b.conversion = conversion;
  const bool negative = native::integer_value(s, b.mag);
  field f;
  if (conversion == 'd' || conversion == 'i') f.put_sign(negative, op.flags);
  b.digits = native::digit_count(conversion, b.mag);
  if (op.has_precision && op.precision == 0 && b.mag == 0) b.digits = 0; // "%.0d" of 0 is empty
  b.nm = &env.separators();
  b.len = b.digits + portkit::printf_float::separator_count(b.digits, *b.nm) * b.nm->separator_len;
  f.body_len = b.len;
  if (op.has_precision && op.precision > b.len) f.zeros = op.precision - b.len;
  const bool alt = (op.flags & DF_ALT) != 0;
  if (alt && conversion == 'o' && f.zeros == 0 && (b.digits == 0 || b.mag != 0)) f.zeros = 1;
  if (alt && (conversion == 'x' || conversion == 'X') && b.mag != 0) {
    f.prefix[f.prefix_len++] = '0';
    f.prefix[f.prefix_len++] = conversion;
  }
  f.left = (op.flags & DF_LEFT) != 0;
  f.widen(op.width, !f.left && !op.has_precision && (op.flags & DF_ZERO) != 0);
  return out.put_body(f, b);
}

// One body for both types: the digits are read first.
__attribute__((noinline)) int converter::hexadecimal(const native::options &op, char conversion,
                                                     const portkit::float_bits::hex &h) {
  if (h.what == portkit::float_bits::kind::infinity || h.what == portkit::float_bits::kind::nan)
    return nonfinite(op, conversion, h.negative, h.what == portkit::float_bits::kind::nan);
  if (native::floating_overflows(op, conversion)) return EOVERFLOW;
  field f;
  portkit::printf_float::hex_text text;
  if (!text.describe(op, conversion, h, env.mode(), env.numeric(false), f)) return EOVERFLOW;
  return out.put_body(f, text);
}

// A double, or a finite long double that is not zero (the special text
// has those): one converter, in the long double's sizes, for both types.
__attribute__((noinline)) bool float_options(const printf_directive &dp,
                                             const printf_arg_slot *slots, native::options &op) {
  return native::read_options(dp, slots, op); // one copy for both types
}

template <typename Float>
int converter::any_floating(const native::options &op, char conversion, Float x) {
  if ((conversion | 0x20) == 'a') {
    portkit::float_bits::hex h;
    portkit::float_bits::decompose(x, h);
    return hexadecimal(op, conversion, h);
  }
  portkit::float_bits::binary<portkit::float_bits::kLongDoubleWords> b;
  portkit::float_bits::decompose(x, b);
  return decimal<portkit::printf_float::kLongDoubleLimbs>(op, conversion, b);
}

__attribute__((noinline)) int converter::floating(const native::options &op, char conversion,
                                                  double x) {
  return any_floating(op, conversion, x);
}

int converter::floating(const printf_directive &dp, const printf_arg_slot *slots, double x) {
  native::options op;
  if (!float_options(dp, slots, op)) return EOVERFLOW;
  return floating(op, dp.conversion_char, x);
}

int converter::long_floating(const printf_directive &dp, const printf_arg_slot *slots,
                             long double x) {
  native::options op;
  if (!float_options(dp, slots, op)) return EOVERFLOW;
  return any_floating(op, dp.conversion_char, x);
}

// A long double NaN, infinity or zero: a NaN has no sign, whatever its
// sign bit and the flags; the rest are texts of the converter's own.
__attribute__((noinline, cold)) int converter::special(const printf_directive &dp,
                                                       const printf_arg_slot *slots) {
  const long double x = slots[dp.value_slot].a.a_longdouble;
  if (portkit::float_bits::class_of(x) != portkit::float_bits::kind::nan)
    return long_floating(dp, slots, x);
  native::options op;
  if (!float_options(dp, slots, op)) return EOVERFLOW;
  op.flags &= ~(DF_PLUS | DF_SPACE);
  return nonfinite(op, dp.conversion_char, false, true);
}

// A va_list as a function parameter has: the va_list itself, or the
// pointer an array type decays to.
using va_param = std::decay_t<va_list>;

// The next argument of type T from the caller's va_list parameter, for the
// fetcher: through a copy of the pointer an array va_list decays to, which
// reaches the caller's va_list as the parameter does (one load less for
// each argument), or else through a reference to the parameter.
struct pointer_taker {
  va_param ap;
  template <class T> T operator()(std::type_identity<T>) { return va_arg(ap, T); }
};
struct reference_taker {
  va_param &ap;
  template <class T> T operator()(std::type_identity<T>) { return va_arg(ap, T); }
};
using taker = std::conditional_t<std::is_array_v<va_list>, pointer_taker, reference_taker>;

// The next argument in the kind S has, for both passes; false, reading
// nothing, for no kind. One copy of the fetcher's switch.
__attribute__((noinline)) bool fetch_one(printf_arg_slot &s, taker &take) {
  return fetch::one(s, take);
}

class engine {
public:
  engine(char *out_buf, size_t size) : conv_(out_buf, size) {
    directives_.items = directives_.inline_items;
    args_.slots = args_.inline_slots;
  }
  ~engine() {
    // Most formats fit the inline tables: nothing to free.
    if (directives_.items != directives_.inline_items || args_.slots != args_.inline_slots)
      release();
  }
  engine(const engine &) = delete;
  engine &operator=(const engine &) = delete;

  char *run(const char *format, va_list ap, size_t *out_len);

private:
  __attribute__((noinline, cold)) void release() {
    const portkit::errno_saver keep; // the caller sees the errno of the failing step
    if (directives_.items != directives_.inline_items) free(directives_.items);
    if (args_.slots != args_.inline_slots) free(args_.slots);
  }
  // Each returns 0, or the errno of the failure.
  int prepare(const char *format, va_list ap);
  int produce(const printf_directive &dp);
  const printf_arg_slot &slot(size_t index) const { return args_.slots[index]; }

  converter conv_;
  printf_directive_list directives_;
  printf_arg_table args_;
};

int engine::prepare(const char *format, va_list ap) {
  // On failure the parser has freed its tables and pointed them back at
  // their inline storage.
  if (printf_parse(format, &directives_, &args_) != 0) return errno;
  // printf_fetchargs, inline: a gap in the positions fails it.
  taker take{ap};
  for (size_t i = 0; i < args_.n_slots; ++i)
    if (!fetch::one(args_.slots[i], take)) return EINVAL;
  return 0;
}

int engine::produce(const printf_directive &dp) {
  if (dp.conversion_char == '%') {
    if (dp.value_slot != NO_SLOT) abort();
    return conv_.out.append("%", 1) ? 0 : ENOMEM;
  }
  if (dp.value_slot == NO_SLOT || dp.value_slot >= args_.n_slots) abort();
  const printf_arg_slot &s = slot(dp.value_slot);
  // Most directives are bare, routed by their value's kind alone.
  if (converter::plain(dp) && conv_.bare(dp.conversion_char, s)) return 0;
  if (dp.conversion_char == 'n') {
    store_count(s, conv_.out.length);
    return 0;
  }
  const route r = portkit::printf_route::of(dp, s, conv_.env);
  return conv_.produce<false>(dp, args_.slots, s, r); // not bare, or not room enough
}

char *engine::run(const char *format, va_list ap, size_t *out_len) {
  int err = prepare(format, ap);
  const char *literal = format;
  for (size_t i = 0; err == 0; ++i) {
    const printf_directive &dp = directives_.items[i];
    if (!conv_.out.append(literal, static_cast<size_t>(dp.text_start - literal))) err = ENOMEM;
    if (i == directives_.n_items) break; // the sentinel: only its literal text
    if (err == 0) err = produce(dp);
    literal = dp.text_end;
  }
  if (err == 0 && !conv_.out.finish()) err = ENOMEM;
  if (err != 0) {
    conv_.out.discard();
    errno = err;
    return nullptr;
  }
  *out_len = conv_.out.length;
  return conv_.out.data();
}

// What the one pass came to.
enum class outcome : unsigned char { done, failed, restart };

// A hook's answer that sends the format to the full pass.
constexpr int kRestart = -1;

// The hooks of reader::read that refuse positions, for the one pass and
// its look ahead.
int no_position(const char *p) { return reader::position_length(p) != 0 ? kRestart : 0; }

using bare_spec = reader::short_form;

// The one pass over a format without positions. Its reader's hooks take
// each '*' argument as they meet it.
class one_pass {
public:
  // AP is the caller's own va_list parameter, which the pass consumes; the
  // full pass restarts from a copy made before.
  one_pass(char *out_buf, size_t size, va_param &ap) : conv_(out_buf, size), take_{ap} {}
  one_pass(const one_pass &) = delete;
  one_pass &operator=(const one_pass &) = delete;

  outcome run(const char *format);
  output &out() { return conv_.out; }
  int error() const { return error_; }

  int position(const char *&p, size_t &, bool &) { return no_position(p); }
  int known_position(size_t, size_t &) { return kRestart; }
  int star(const char *&p, size_t &slot) {
    if (int err = no_position(p)) return err;
    slot = n_stars_++;
    fetch::fetch<SLOT_INT>(slots_[slot], take_);
    return 0;
  }
  int value(printf_directive &dp, int kind, bool, size_t) {
    dp.value_slot = kValueSlot;
    slots_[kValueSlot].kind = kind;
    return 0;
  }

private:
  static constexpr size_t kValueSlot = 2; // after a width and a precision
  bool bare(const char *&p, outcome &o);
  outcome bare_double(bare_spec b);
  outcome bare_wide_string(bare_spec b);
  outcome bare_wide_character(bare_spec b);
  outcome bare_grown(bare_spec b);
  bool count(const printf_directive &dp, const char *rest);
  bool rest_stays(const char *rest);
  outcome fail(int err) {
    // The full pass would need more memory, not less. Otherwise it decides
    // (a malformed directive further on fails with its own errno before any
    // is produced) unless a count is stored, which a restart would store
    // again: the full pass would then fail on this same directive with the
    // same errno.
    if (err != ENOMEM && !counted_) return outcome::restart;
    error_ = err;
    return outcome::failed;
  }

  converter conv_;
  taker take_;
  printf_arg_slot slots_[3];
  size_t n_stars_ = 0;
  int error_ = 0;
  // Whether a "%n" has been stored (and the rest of the format checked).
  bool counted_ = false;
  // Whether bare() found the directive at hand longer than the short form.
  bool long_form_ = false;
};

// Whether the directives from REST on are all taken by the one pass, for
// any value: no position, nothing malformed.
bool one_pass::rest_stays(const char *rest) {
  struct look_ahead {
    int position(const char *&p, size_t &, bool &) { return no_position(p); }
    int known_position(size_t, size_t &) { return kRestart; }
    int star(const char *&p, size_t &) { return no_position(p); }
    int value(printf_directive &, int, bool, size_t) { return 0; }
  } hooks;
  for (const char *p = reader::literal_end(rest); *p != '\0'; p = reader::literal_end(p)) {
    printf_directive dp;
    int kind;
    if (reader::read(p, dp, kind, hooks) != 0) return false;
  }
  return true;
}

// A "%n" is stored as it is met when no restart can follow; false sends
// the format to the full pass, which stores it once.
bool one_pass::count(const printf_directive &dp, const char *rest) {
  if (!counted_ && !rest_stays(rest)) return false;
  counted_ = true;
  store_count(slots_[dp.value_slot], conv_.out.length);
  return true;
}

native::options bare_options(const bare_spec &b) {
  native::options op;
  op.flags = b.flags();
  op.width = b.width;
  return op;
}

// Most directives have the reader's short form (reader::read_short): a
// conversion character alone, or after the '-' flag, a width and one
// 'l'-like modifier: an integer, a narrow string or character, or (with a
// precision too) a double, converted here without the reader's hooks; the
// grouping flag too, for decimal integers and doubles. P at the '%'; false, with nothing consumed,
// for any other directive. Otherwise P is left past it and O says how the pass goes on
// (outcome::done: with the next piece). Each case converts as
// printf_route::by_conversion routes it (checked below), and keeps the
// value in its slot for the general path.
bool one_pass::bare(const char *&p, outcome &o) {
  bare_spec b;
  const char *q = reader::read_short<true>(p, b);
  if (b.position != 0) { // the full pass takes the format, read no further
    o = outcome::restart;
    return true;
  }
  if (b.width > kLongestField) return false; // the general path fails it
  printf_arg_slot &s = slots_[kValueSlot];
  const bool plain = b.precision_start == nullptr && !b.grouped;
  bool done = false;
  switch (b.conversion) {
  case 'f':
  case 'F':
  case 'e':
  case 'E':
  case 'g':
  case 'G':
  case 'a':
  case 'A':
    p = q + 1;
    o = bare_double(b);
    return true;
  case 'd':
  case 'i': {
    if (b.precision_start != nullptr) return false;
    int64_t v;
    if (b.wider) {
      fetch::fetch<SLOT_LONG_LONG>(s, take_);
      v = s.a.a_longlong;
    } else if (b.wide) {
      fetch::fetch<SLOT_LONG>(s, take_);
      v = s.a.a_long;
    } else {
      fetch::fetch<SLOT_INT>(s, take_);
      v = s.a.a_int;
    }
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    done = b.grouped ? conv_.bare_grouped(mag, v < 0, b.width, b.left)
                     : conv_.bare_integer<'d'>(mag, v < 0, b.width, b.left);
    break;
  }
  case 'o':
  case 'u':
  case 'x':
  case 'X': {
    if (b.precision_start != nullptr || (b.grouped && b.conversion != 'u')) return false;
    uint64_t mag;
    if (b.wider) {
      fetch::fetch<SLOT_UNSIGNED_LONG_LONG>(s, take_);
      mag = s.a.a_ulonglong;
    } else if (b.wide) {
      fetch::fetch<SLOT_UNSIGNED_LONG>(s, take_);
      mag = s.a.a_ulong;
    } else {
      fetch::fetch<SLOT_UNSIGNED_INT>(s, take_);
      mag = s.a.a_uint;
    }
    done = b.grouped             ? conv_.bare_grouped(mag, false, b.width, b.left)
           : b.conversion == 'x' ? conv_.bare_integer<'x'>(mag, false, b.width, b.left)
           : b.conversion == 'u' ? conv_.bare_integer<'d'>(mag, false, b.width, b.left)
           : b.conversion == 'X' ? conv_.bare_integer<'X'>(mag, false, b.width, b.left)
                                 : conv_.bare_integer<'o'>(mag, false, b.width, b.left);
    break;
  }
  case 's':
    if (!plain) return false;
    if (b.wide) {
      p = q + 1;
      o = bare_wide_string(b);
      return true;
    }
    fetch::fetch<SLOT_STRING>(s, take_);
    done = conv_.bare_string(s.a.a_string, b.width, b.left);
    break;
  case 'c':
    if (!plain) return false;
    if (b.wide) {
      p = q + 1;
      o = bare_wide_character(b);
      return true;
    }
    fetch::fetch<SLOT_CHAR>(s, take_);
    done = conv_.bare_character(s.a.a_char, b.width, b.left);
    break;
  default:
    long_form_ = b.kind() < 0; // more than the short form: the reader need not try it
    return false;
  }
  p = q + 1;
  o = done ? outcome::done : bare_grown(b); // no room: the general path grows the output
  return true;
}

// A double of a bare directive, whose converter takes it (the route of
// every double in these conversions), with the width the short form read.
outcome one_pass::bare_double(bare_spec b) {
  printf_arg_slot &s = slots_[kValueSlot];
  fetch::fetch<SLOT_DOUBLE>(s, take_);
  static_assert(portkit::printf_route::by_conversion('f', SLOT_DOUBLE) == route::floating &&
                portkit::printf_route::by_conversion('A', SLOT_DOUBLE) == route::floating);
  native::options op = bare_options(b);
  if (b.precision_start != nullptr) {
    const char *digits = b.precision_start + 1;
    op.has_precision = true;
    op.precision = portkit::printf_number::read(digits);
    if (op.precision > INT_MAX) return fail(EOVERFLOW); // as glibc refuses it
  }
  if (int err = conv_.floating(op, b.conversion, s.a.a_double)) return fail(err);
  return outcome::done;
}

__attribute__((noinline)) outcome one_pass::bare_wide_string(bare_spec b) {
  printf_arg_slot &s = slots_[kValueSlot];
  fetch::fetch<SLOT_WIDE_STRING>(s, take_);
  const int err = conv_.wide_string(bare_options(b), s.a.a_wide_string);
  return err != 0 ? fail(err) : outcome::done;
}

__attribute__((noinline)) outcome one_pass::bare_wide_character(bare_spec b) {
  printf_arg_slot &s = slots_[kValueSlot];
  fetch::fetch<SLOT_WIDE_CHAR>(s, take_);
  const int err = conv_.wide_character(bare_options(b), s.a.a_wide_char);
  return err != 0 ? fail(err) : outcome::done;
}

// A bare integer, string or character that did not fit the output as it
// is: the general path grows it.
__attribute__((noinline)) outcome one_pass::bare_grown(bare_spec b) {
  const printf_arg_slot &s = slots_[kValueSlot];
  const printf_directive dp = b.directive(nullptr, nullptr);
  const route r = portkit::printf_route::by_conversion(b.conversion, s.kind);
  if (int err = conv_.general(dp, slots_, s, r)) return fail(err);
  return outcome::done;
}

// The one routing point agrees with the cases above.
using portkit::printf_route::by_conversion;
static_assert(by_conversion('d', SLOT_INT) == route::integer &&
              by_conversion('i', SLOT_LONG) == route::integer &&
              by_conversion('o', SLOT_UNSIGNED_INT) == route::integer &&
              by_conversion('u', SLOT_UNSIGNED_LONG) == route::integer &&
              by_conversion('x', SLOT_UNSIGNED_INT) == route::integer &&
              by_conversion('X', SLOT_UNSIGNED_LONG) == route::integer &&
              by_conversion('s', SLOT_STRING) == route::string &&
              by_conversion('c', SLOT_CHAR) == route::character &&
              by_conversion('s', SLOT_WIDE_STRING) == route::wide_string &&
              by_conversion('c', SLOT_WIDE_CHAR) == route::wide_character);

outcome one_pass::run(const char *format) {
  const char *p = format;
  for (;;) {
    const char *literal = p;
    p = reader::literal_end(p);
    if (!conv_.out.append(literal, static_cast<size_t>(p - literal))) return fail(ENOMEM);
    if (*p == '\0') break;
    if (outcome o; bare(p, o)) {
      if (o != outcome::done) return o;
      continue;
    }
    printf_directive dp;
    int kind;
    n_stars_ = 0;
    // Read through a copy: P itself stays in a register for the bare
    // directives.
    const char *q = p;
    const int err =
        long_form_ ? reader::read_long(q, dp, kind, *this) : reader::read(q, dp, kind, *this);
    p = q;
    long_form_ = false;
    if (err != 0) return outcome::restart;
    if (dp.conversion_char == '%') {
      if (!conv_.out.append("%", 1)) return fail(ENOMEM);
      continue;
    }
    printf_arg_slot &s = slots_[kValueSlot];
    fetch_one(s, take_); // the reader gave a kind
    if (dp.conversion_char == 'n') {
      if (!count(dp, p)) return outcome::restart;
      continue;
    }
    const route r = portkit::printf_route::of(dp, s, conv_.env);
    if (int err = conv_.produce(dp, slots_, s, r)) return fail(err);
  }
  if (!conv_.out.finish()) return fail(ENOMEM);
  return outcome::done;
}

// The full pass, with its directive and argument tables in a frame
// of its own: most calls never need them.
__attribute__((noinline)) char *full_pass(char *out_buf, size_t *out_len, const char *format,
                                          va_list ap) {
  engine e(out_buf, *out_len);
  return e.run(format, ap, out_len);
}

// va_copy, for a copy that is not read at once. On x86-64 the caller's
// va_start stores the two offsets 4 bytes at a time, and the builtin copies
// them in one 16-byte load, which cannot take their data from the store
// buffer and stalls until they reach the cache; this copy reads each field
// as wide as it was stored (the barrier keeps the compiler from merging
// the two narrow loads again). Elsewhere it is va_copy itself.
#if defined(__x86_64__) && defined(__GNUC__)
// The ABI's layout: gp_offset and fp_offset (4 bytes each), then the
// overflow and register save area pointers.
inline void copy_args(va_list to, va_list from) {
  static_assert(sizeof(*from) == 24);
  const unsigned char *f = reinterpret_cast<const unsigned char *>(from);
  unsigned char *t = reinterpret_cast<unsigned char *>(to);
  uint32_t gp, fp;
  uint64_t overflow, saved;
  memcpy(&gp, f, 4);
  memcpy(&fp, f + 4, 4);
  memcpy(&overflow, f + 8, 8);
  memcpy(&saved, f + 16, 8);
  __asm__("" : "+r"(gp), "+r"(fp), "+r"(overflow), "+r"(saved));
  memcpy(t, &gp, 4);
  memcpy(t + 4, &fp, 4);
  memcpy(t + 8, &overflow, 8);
  memcpy(t + 16, &saved, 8);
}
#else
#define copy_args(to, from) va_copy(to, from)
#endif

} // namespace

char *vasnprintf(char *out_buf, size_t *out_len, const char *format, va_list ap) {
  // The one pass reads the arguments from AP itself: a copy read at once
  // would wait for the caller's va_start stores to reach the cache (a
  // 16-byte load from narrower stores cannot take their data on the way),
  // while the copy kept for a restart is not read unless one comes.
  va_list saved;
  copy_args(saved, ap);
  char *result = nullptr; // every outcome sets it; said for the compiler
  {
    one_pass pass(out_buf, *out_len, ap);
    switch (pass.run(format)) {
    case outcome::done:
      *out_len = pass.out().length;
      result = pass.out().data();
      break;
    case outcome::failed:
      pass.out().discard();
      errno = pass.error();
      result = nullptr;
      break;
    case outcome::restart:
      pass.out().discard();
      result = full_pass(out_buf, out_len, format, saved);
      break;
    }
  }
  va_end(saved);
  return result;
}

char *asnprintf(char *out_buf, size_t *out_len, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *out = vasnprintf(out_buf, out_len, format, ap);
  va_end(ap);
  return out;
}
