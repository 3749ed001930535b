// Internal: reading one printf directive.
//
// The parser (printf_parse) and the formatting engine's one pass read
// directives with the same code, so the two cannot disagree on what a
// directive is: its flags, width and precision texts, its size modifiers
// and the kind of value it takes. What happens to an argument position
// ("n$") and to each '*' is each reader's own business, through hooks.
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

// The kind of a conversion character with no size modifier, by byte;
// SLOT_NONE for the rest ("%%", 'C' and 'S', flags, digits, modifiers,
// unknown bytes), which take the full reading.
struct bare_table {
  unsigned char kind[256];
  constexpr bare_table() : kind() {
    for (const char *c = "diouxXeEfFgGaAcspn"; *c != '\0'; ++c)
      kind[static_cast<unsigned char>(*c)] =
          static_cast<unsigned char>(slot_kind(*c, size_class{}));
  }
};
inline constexpr bare_table kBare{};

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

// Reads the directive at P (its '%') into DP and leaves P just past it;
// KIND gets the slot kind of its value (SLOT_NONE for "%%"). Returns 0 or
// what a hook returned, or EINVAL for an unknown conversion. The hooks,
// each returning 0 to go on:
//   position(p, index, found): at the byte after the '%', an "n$" position;
//   star(p, slot): P just past a '*' width or precision, which takes SLOT;
//   value(dp, kind, found, index): the value's slot, unless "%%".
template <class Hooks> int read(const char *&p, printf_directive &dp, int &kind, Hooks &hooks) {
  dp.text_start = p;
  dp.flag_bits = 0;
  dp.width_text_start = dp.width_text_end = nullptr;
  dp.precision_text_start = dp.precision_text_end = nullptr;
  dp.width_slot = dp.precision_slot = dp.value_slot = NO_SLOT;
  ++p;

  // Most directives are a conversion character alone ("%d", "%s"): its
  // kind is known without the steps below, which would find nothing.
  if (const int bare = kBare.kind[static_cast<unsigned char>(*p)]; bare != SLOT_NONE) {
    dp.conversion_char = *p++;
    dp.text_end = p;
    kind = bare;
    return hooks.value(dp, bare, false, size_t{0});
  }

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
