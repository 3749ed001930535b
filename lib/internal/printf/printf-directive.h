// Internal: reading one printf directive.
//
// The parser (printf_parse) and the formatting engine's one pass read
// directives with the same code, so the two cannot disagree on what a
// directive is: its flags, width and precision texts, its size modifiers
// and the kind of value it takes. What happens to an argument position
// ("n$") and to each '*' is each caller's own business, through hooks;
// the one pass also converts what the short form (read_short) that read()
// begins with gives it, without the hooks.
#ifndef PORTKIT_INTERNAL_PRINTF_DIRECTIVE_H
#define PORTKIT_INTERNAL_PRINTF_DIRECTIVE_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <portkit/printf-parse.h>
#include "printf-conversion.h"
#include "printf-flags.h"
#include "printf-number.h"

namespace portkit::printf_directive_reader {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What one of the modifiers 'j', 'z' ('Z') and 't' of a type T counts
// for: as many 'l' as the long type of T's width has. Every target has its
// intmax_t, size_t and ptrdiff_t as wide as long or as long long (intmax_t
// is long long on 32-bit ones, where size_t and ptrdiff_t are as wide as
// long and int).
template <class T> constexpr unsigned long_weight() {
  static_assert(sizeof(T) == sizeof(long) || sizeof(T) == sizeof(long long),
                "intmax_t, size_t and ptrdiff_t must be as wide as long or long long");
  return sizeof(T) == sizeof(long) ? 8 : 16;
}

// The 'l' count, times 8, of the 'l'-like modifier C; 0 for any other
// byte.
constexpr unsigned long_modifier_weight(char c) {
  switch (c) {
  case 'l': return 8;
  case 'j': return long_weight<intmax_t>();
  case 'z':
  case 'Z': return long_weight<size_t>();
  case 't': return long_weight<ptrdiff_t>();
  default: return 0;
  }
}

// Size modifiers fold into one class: bit 0 'h', bit 1 "hh", bit 2 'L',
// and multiples of 8 count the 'l'-like modifiers, each as many as the
// long type of its own type's width ("j" is "ll" where long is 32 bits).
struct size_class {
  unsigned bits = 0;
  constexpr bool long_long() const { return bits > 15 || (bits & 4) != 0; }
  constexpr bool long_() const { return bits > 7; }
  constexpr bool char_() const { return (bits & 2) != 0; }
  constexpr bool short_() const { return (bits & 1) != 0; }
  // Returns false when C is not a size modifier.
  constexpr bool take(char c) {
    switch (c) {
    case 'h': bits |= (bits & 1) == 0 ? 1u : 2u; return true;
    case 'L': bits |= 4; return true;
    case 'l':
    case 'j':
    case 'z':
    case 'Z':
    case 't':
      // Saturate well below overflow; any count of 2 or more is long long.
      if (bits < 64) bits += long_modifier_weight(c);
      return true;
    default: return false;
    }
  }
};

// The column of a conversion's kinds that a size class picks, longest
// first.
constexpr printf_conversion::size_column column_of(size_class s) {
  using namespace printf_conversion;
  if (s.long_long()) return s.bits >= 8 ? kLongLong : kCapitalL;
  return s.long_() ? kLong : s.char_() ? kChar : s.short_() ? kShort : kPlain;
}

// Slot kind for a conversion; SLOT_NONE for "%%", -1 for an unknown one.
constexpr int slot_kind(char conversion, size_class s) {
  return printf_conversion::of(conversion).kinds[column_of(s)];
}

// '%' or the NUL: where literal text stops.
constexpr bool ends_literal(char c) { return c == '%' || c == '\0'; }

// The next '%' or the terminating NUL from P on. Most pieces between
// directives are a byte or two: those are looked at before the library
// call.
inline const char *literal_end(const char *p) {
  if (ends_literal(p[0]) || ends_literal(*++p) || ends_literal(*++p) || ends_literal(*++p))
    return p;
  return strchrnul(p, '%');
}

// The length of an "n$" position at P (digits then '$', the '$' counted),
// or 0 when P holds none.
inline size_t position_length(const char *p) {
  if (!is_digit(*p)) return 0;
  const char *q = p;
  while (is_digit(*q)) ++q;
  return *q == '$' ? static_cast<size_t>(q - p) + 1 : 0;
}

// The short form that most directives have: an "n$" position, the '-'
// and grouping flags (in any order, repeated), a width and a precision in
// digits, at most one 'l'-like modifier, and a conversion character. Both
// passes of the engine read every directive with read_short first, and
// read() takes the rest.
struct short_form {
  const char *width_start = nullptr, *width_end = nullptr;
  const char *precision_start = nullptr, *precision_end = nullptr;
  size_t width = 0;    // saturating
  size_t position = 0; // n of "n$"; 0 without one
  bool left = false, grouped = false;
  // One 'l'-like modifier: long, or long long for a 'j' where intmax_t is
  // wider than long.
  bool wide = false, wider = false;
  char conversion = '\0'; // whatever byte came there

  int flags() const { return (left ? DF_LEFT : 0) | (grouped ? DF_GROUPING : 0); }
  // The kind of its value: SLOT_NONE for "%%", -1 when CONVERSION is none.
  int kind() const {
    using namespace printf_conversion;
    return of(conversion).kinds[wider ? kLongLong : wide ? kLong : kPlain];
  }
  // The directive from START to END, no slots yet.
  printf_directive directive(const char *start, const char *end) const {
    printf_directive dp;
    dp.text_start = start;
    dp.text_end = end;
    dp.flag_bits = flags();
    dp.width_text_start = width_start;
    dp.width_text_end = width_end;
    dp.width_slot = NO_SLOT;
    dp.precision_text_start = precision_start;
    dp.precision_text_end = precision_end;
    dp.precision_slot = NO_SLOT;
    dp.value_slot = NO_SLOT;
    dp.conversion_char = conversion == 'C' ? 'c' : conversion == 'S' ? 's' : conversion;
    return dp;
  }
};

// Reads the short form of the directive at P (its '%') into F; returns
// where its conversion character is (which F.kind() says is none when the
// directive has more than the short form). With kStopAtPosition, a
// directive with a position is read no further than it (F.position set),
// for a caller that takes none.
template <bool kStopAtPosition = false>
inline const char *read_short(const char *p, short_form &f) {
  const char *q = p + 1;
  if (*q >= '1' && *q <= '9') { // a position, or a width after no flags
    const char *digits = q;
    const size_t n = printf_number::read(q);
    if (*q == '$') {
      f.position = n;
      if constexpr (kStopAtPosition) return q;
      ++q;
    } else {
      f.width_start = digits;
      f.width_end = q;
      f.width = n;
    }
  }
  if (f.width_start == nullptr) {
    // Most directives are a conversion character alone, after their
    // position if they have one.
    if (printf_conversion::is_conversion(*q)) {
      f.conversion = *q;
      return q;
    }
    for (;; ++q) {
      if (*q == '-')
        f.left = true;
      else if (*q == '\'')
        f.grouped = true;
      else
        break;
    }
    if (*q >= '1' && *q <= '9') {
      f.width_start = q;
      f.width = printf_number::read(q);
      f.width_end = q;
    }
  }
  if (*q == '.') {
    f.precision_start = q++;
    while (is_digit(*q)) ++q;
    f.precision_end = q;
  }
  const unsigned weight = long_modifier_weight(*q);
  f.wide = weight != 0;
  f.wider = weight > 8;
  q += f.wide;
  f.conversion = *q;
  return q;
}

// Reads the directive at P (its '%') into DP and leaves P just past it;
// KIND gets the slot kind of its value (SLOT_NONE for "%%"). Returns 0 or
// what a hook returned, or EINVAL for an unknown conversion. The hooks,
// each returning 0 to go on:
//   position(p, index, found): at the byte after the '%', an "n$" position;
//   known_position(n, index): the same for a position the short form read
//     (n at least 1);
//   star(p, slot): P just past a '*' width or precision, which takes SLOT;
//   value(dp, kind, found, index): the value's slot, unless "%%".
template <class Hooks> int read_long(const char *&p, printf_directive &dp, int &kind, Hooks &hooks);

template <class Hooks> int read(const char *&p, printf_directive &dp, int &kind, Hooks &hooks) {
  // Most directives have the short form: the steps of read_long would find
  // nothing more.
  short_form f;
  const char *q = read_short(p, f);
  if ((kind = f.kind()) < 0) return read_long(p, dp, kind, hooks);
  dp = f.directive(p, q + 1);
  size_t position = 0;
  if (f.position != 0)
    if (int err = hooks.known_position(f.position, position)) return err;
  p = q + 1;
  return kind == SLOT_NONE ? 0 : hooks.value(dp, kind, f.position != 0, position);
}

// The same as read() for any directive, read step by step: what read()
// does past the short form, and what a caller that has found a directive
// to be longer than that calls itself.
template <class Hooks>
int read_long(const char *&p, printf_directive &dp, int &kind, Hooks &hooks) {
  dp.text_start = p;
  dp.flag_bits = 0;
  dp.width_text_start = dp.width_text_end = nullptr;
  dp.precision_text_start = dp.precision_text_end = nullptr;
  dp.width_slot = dp.precision_slot = dp.value_slot = NO_SLOT;
  ++p;

  size_t position = 0;
  bool has_position = false;
  if (int err = hooks.position(p, position, has_position)) return err;

  for (int bit; (bit = printf_flags::bit_of(*p)) != 0; ++p) dp.flag_bits |= bit;

  if (*p == '*') {
    dp.width_text_start = p;
    dp.width_text_end = ++p;
    if (int err = hooks.star(p, dp.width_slot)) return err;
  } else if (is_digit(*p)) {
    dp.width_text_start = p;
    while (is_digit(*p)) ++p;
    dp.width_text_end = p;
  }

  if (*p == '.') {
    dp.precision_text_start = p++;
    if (*p == '*') {
      dp.precision_text_end = ++p;
      if (int err = hooks.star(p, dp.precision_slot)) return err;
    } else {
      while (is_digit(*p)) ++p;
      dp.precision_text_end = p;
    }
  }

  size_class size;
  while (size.take(*p)) ++p;

  const char conversion = *p;
  kind = slot_kind(conversion, size);
  if (kind < 0) return EINVAL; // the NUL of a truncated directive lands here too
  ++p;
  dp.conversion_char = conversion == 'C' ? 'c' : conversion == 'S' ? 's' : conversion;
  dp.text_end = p;
  if (conversion == '%') return 0;
  return hooks.value(dp, kind, has_position, position);
}

} // namespace portkit::printf_directive_reader

#endif
