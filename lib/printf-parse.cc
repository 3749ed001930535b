#include "printf-parse.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "internal/printf-flags.h"
#include "internal/printf-number.h"
#include "internal/saturating.h"

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

using portkit::printf_flags::bit_of;

// Size modifiers fold into one class: bit 0 'h', bit 1 "hh", bit 2 'L',
// and multiples of 8 count the 'l'-like modifiers (intmax_t, size_t and
// ptrdiff_t are as wide as long here).
struct size_class {
  unsigned bits = 0;
  constexpr bool long_long() const { return bits > 15 || (bits & 4) != 0; }
  constexpr bool long_() const { return bits > 7; }
  constexpr bool char_() const { return (bits & 2) != 0; }
  constexpr bool short_() const { return (bits & 1) != 0; }
  // Returns false when C is not a size modifier.
  bool take(char c) {
    switch (c) {
    case 'h': bits |= (bits & 1) == 0 ? 1u : 2u; return true;
    case 'L': bits |= 4; return true;
    case 'l':
    case 'j':
    case 'z':
    case 'Z':
    case 't':
      // Saturate well below overflow; any count of 2 or more is long long.
      if (bits < 64) bits += 8;
      return true;
    default: return false;
    }
  }
};

// Picks one of five kinds by size class, longest first.
constexpr int by_size(size_class s, int ll, int l, int hh, int h, int plain) {
  return s.long_long() ? ll : s.long_() ? l : s.char_() ? hh : s.short_() ? h : plain;
}

// Slot kind for a conversion; SLOT_NONE for "%%", -1 for an unknown one.
constexpr int slot_kind(char conversion, size_class s) {
  switch (conversion) {
  case 'd':
  case 'i': return by_size(s, SLOT_LONG_LONG, SLOT_LONG, SLOT_SIGNED_CHAR, SLOT_SHORT, SLOT_INT);
  case 'o':
  case 'u':
  case 'x':
  case 'X':
    return by_size(s, SLOT_UNSIGNED_LONG_LONG, SLOT_UNSIGNED_LONG, SLOT_UNSIGNED_CHAR,
                   SLOT_UNSIGNED_SHORT, SLOT_UNSIGNED_INT);
  case 'n':
    return by_size(s, SLOT_COUNT_LONG_LONG, SLOT_COUNT_LONG, SLOT_COUNT_SIGNED_CHAR,
                   SLOT_COUNT_SHORT, SLOT_COUNT_INT);
  case 'e':
  case 'E':
  case 'f':
  case 'F':
  case 'g':
  case 'G':
  case 'a':
  case 'A': return s.long_long() ? SLOT_LONG_DOUBLE : SLOT_DOUBLE;
  case 'c': return s.bits >= 8 ? SLOT_WIDE_CHAR : SLOT_CHAR;
  case 's': return s.bits >= 8 ? SLOT_WIDE_STRING : SLOT_STRING;
  case 'p': return SLOT_POINTER;
  case 'C': return SLOT_WIDE_CHAR;
  case 'S': return SLOT_WIDE_STRING;
  case '%': return SLOT_NONE;
  default: return -1;
  }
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
constexpr bare_table kBare{};

// '%' or the NUL: where literal text stops.
inline bool ends_literal(char c) { return c == '%' || c == '\0'; }

// Grows an array that starts inline: malloc and copy on the first growth,
// realloc afterwards. Returns false (the array untouched) on failure.
template <class T>
bool grow_array(T *&array, const T *inline_array, size_t used, size_t new_capacity) {
  if (new_capacity > SIZE_MAX / sizeof(T)) return false;
  const size_t bytes = new_capacity * sizeof(T);
  T *grown;
  if (array == inline_array) {
    grown = static_cast<T *>(malloc(bytes));
    if (grown != nullptr) memcpy(grown, inline_array, used * sizeof(T));
  } else {
    grown = static_cast<T *>(realloc(array, bytes));
  }
  if (grown == nullptr) return false;
  array = grown;
  return true;
}

class parser {
public:
  parser(printf_directive_list *d, printf_arg_table *a) : d_(d), a_(a) {
    d_->n_items = 0;
    d_->items = d_->inline_items;
    d_->longest_width = 0;
    d_->longest_precision = 0;
    a_->n_slots = 0;
    a_->slots = a_->inline_slots;
  }

  int run(const char *format);

private:
  // Result of a step: 0, or the errno of the failure.
  int directive(const char *&p, printf_directive &dp);
  int star_slot(const char *&p, size_t &slot);
  int next_slot(size_t &slot);
  int register_slot(size_t index, int kind) {
    // Sequential directives name the next slot, which the table has room for.
    if (index == a_->n_slots && index < slot_capacity_) {
      a_->slots[index].kind = kind;
      a_->n_slots = index + 1;
      return 0;
    }
    return register_slot_slow(index, kind);
  }
  int register_slot_slow(size_t index, int kind);
  size_t directive_bound();
  int grow_items();
  int fail(int err);

  printf_directive_list *d_;
  printf_arg_table *a_;
  const char *format_ = nullptr;
  size_t percent_count_ = SIZE_MAX; // counted on first need
  size_t item_capacity_ = PRINTF_INLINE_ITEMS;
  size_t slot_capacity_ = PRINTF_INLINE_SLOTS;
  size_t next_sequential_ = 0;
};

// An "n$" position at P (digits then '$'): consumes it and stores n - 1 in
// INDEX. Returns 0 with nothing consumed when P holds no such position, or
// EINVAL for "0$" and positions too large to represent.
inline int explicit_position(const char *&p, size_t &index, bool &found) {
  found = false;
  if (!is_digit(*p)) return 0;
  const char *q = p;
  const size_t n = portkit::printf_number::read(q);
  if (*q != '$') return 0;
  if (n == 0 || n == SIZE_MAX) return EINVAL;
  index = n - 1;
  found = true;
  p = q + 1;
  return 0;
}

int parser::next_slot(size_t &slot) {
  if (next_sequential_ == SIZE_MAX) return EINVAL;
  slot = next_sequential_++;
  return 0;
}

// The slot of a '*' width or ".*" precision, P just past the '*'.
int parser::star_slot(const char *&p, size_t &slot) {
  bool found;
  if (int err = explicit_position(p, slot, found)) return err;
  if (!found)
    if (int err = next_slot(slot)) return err;
  return register_slot(slot, SLOT_INT);
}

// At most as many directives as the format has '%' bytes.
size_t parser::directive_bound() {
  if (percent_count_ == SIZE_MAX) {
    percent_count_ = 0;
    for (const char *p = format_; (p = strchr(p, '%')) != nullptr; ++p) ++percent_count_;
  }
  return percent_count_;
}

int parser::register_slot_slow(size_t index, int kind) {
  if (index >= slot_capacity_) {
    // Positions are used without gaps and a directive names at most three
    // (width, precision, value): a position beyond three per directive is
    // a gap for certain, refused before a table is sized for it.
    const size_t bound = directive_bound();
    if (bound <= SIZE_MAX / 3 && index >= 3 * bound) return EINVAL;
    size_t capacity = portkit::mul_sat(slot_capacity_, size_t{2});
    if (capacity <= index) {
      if (index == SIZE_MAX) return ENOMEM;
      capacity = index + 1;
    }
    if (!grow_array(a_->slots, a_->inline_slots, a_->n_slots, capacity)) return ENOMEM;
    slot_capacity_ = capacity;
  }
  if (index >= a_->n_slots) {
    for (size_t i = a_->n_slots; i <= index; ++i) a_->slots[i].kind = SLOT_NONE;
    a_->n_slots = index + 1;
  }
  printf_arg_slot &slot = a_->slots[index];
  if (slot.kind == SLOT_NONE)
    slot.kind = kind;
  else if (slot.kind != kind)
    return EINVAL;
  return 0;
}

int parser::grow_items() {
  // Doubling saturates only from a capacity with its top bit set.
  const size_t capacity = portkit::mul_sat(item_capacity_, size_t{2});
  if (capacity == SIZE_MAX) return ENOMEM;
  if (!grow_array(d_->items, d_->inline_items, d_->n_items, capacity)) return ENOMEM;
  item_capacity_ = capacity;
  return 0;
}

// Reads one directive, P at its '%'; leaves P just past it.
int parser::directive(const char *&p, printf_directive &dp) {
  dp.text_start = p;
  dp.flag_bits = 0;
  dp.width_text_start = dp.width_text_end = nullptr;
  dp.precision_text_start = dp.precision_text_end = nullptr;
  dp.width_slot = dp.precision_slot = dp.value_slot = NO_SLOT;
  ++p;

  // Most directives are a conversion character alone ("%d", "%s"): its
  // kind is known without the steps below, which would find nothing.
  if (const int kind = kBare.kind[static_cast<unsigned char>(*p)]; kind != SLOT_NONE) {
    dp.conversion_char = *p++;
    dp.text_end = p;
    if (int err = next_slot(dp.value_slot)) return err;
    return register_slot(dp.value_slot, kind);
  }

  size_t position = 0;
  bool has_position;
  if (int err = explicit_position(p, position, has_position)) return err;

  for (int bit; (bit = bit_of(*p)) != 0; ++p) dp.flag_bits |= bit;

  if (*p == '*') {
    dp.width_text_start = p;
    dp.width_text_end = ++p;
    if (d_->longest_width < 1) d_->longest_width = 1;
    if (int err = star_slot(p, dp.width_slot)) return err;
  } else if (is_digit(*p)) {
    dp.width_text_start = p;
    while (is_digit(*p)) ++p;
    dp.width_text_end = p;
    const size_t n = static_cast<size_t>(p - dp.width_text_start);
    if (d_->longest_width < n) d_->longest_width = n;
  }

  if (*p == '.') {
    dp.precision_text_start = p++;
    if (*p == '*') {
      dp.precision_text_end = ++p;
      if (d_->longest_precision < 2) d_->longest_precision = 2;
      if (int err = star_slot(p, dp.precision_slot)) return err;
    } else {
      while (is_digit(*p)) ++p;
      dp.precision_text_end = p;
      const size_t n = static_cast<size_t>(p - dp.precision_text_start);
      if (d_->longest_precision < n) d_->longest_precision = n;
    }
  }

  size_class size;
  while (size.take(*p)) ++p;

  const char conversion = *p;
  const int kind = slot_kind(conversion, size);
  if (kind < 0) return EINVAL; // the NUL of a truncated directive lands here too
  ++p;
  if (conversion != '%') {
    if (has_position)
      dp.value_slot = position;
    else if (int err = next_slot(dp.value_slot))
      return err;
    if (int err = register_slot(dp.value_slot, kind)) return err;
  }
  dp.conversion_char = conversion == 'C' ? 'c' : conversion == 'S' ? 's' : conversion;
  dp.text_end = p;
  return 0;
}

int parser::fail(int err) {
  if (d_->items != d_->inline_items) free(d_->items);
  if (a_->slots != a_->inline_slots) free(a_->slots);
  d_->items = d_->inline_items;
  a_->slots = a_->inline_slots;
  errno = err;
  return -1;
}

int parser::run(const char *format) {
  format_ = format;
  const char *p = format;
  for (;;) {
    // Literal text is not recorded; skip to the next '%' or the end. Most
    // pieces between directives are a byte or two: look at those first.
    if (!ends_literal(p[0]) && !ends_literal(*++p) && !ends_literal(*++p) && !ends_literal(*++p))
      p = strchrnul(p, '%');
    if (*p == '\0') break;
    if (int err = directive(p, d_->items[d_->n_items])) return fail(err);
    // Keep room for the next directive and for the sentinel.
    if (++d_->n_items == item_capacity_)
      if (int err = grow_items()) return fail(err);
  }
  d_->items[d_->n_items].text_start = p;
  // The same rule, exact now that the directives are counted (the array
  // of directives bounds n_items far below SIZE_MAX / 3).
  if (a_->n_slots > 3 * d_->n_items) return fail(EINVAL);
  return 0;
}

} // namespace

size_t printf_parse_number(const char **p) { return portkit::printf_number::read(*p); }

int printf_parse(const char *format, printf_directive_list *directives, printf_arg_table *args) {
  parser ps(directives, args);
  return ps.run(format);
}
