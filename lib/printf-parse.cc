#include "printf-parse.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "internal/printf/printf-directive.h"
#include "internal/printf/printf-number.h"
#include "internal/interface/saturating.h"

namespace {

namespace reader = portkit::printf_directive_reader;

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

  // The hooks of reader::read.
  int position(const char *&p, size_t &index, bool &found);
  int known_position(size_t n, size_t &index) {
    if (n == SIZE_MAX) return EINVAL; // too large to represent
    index = n - 1;
    return 0;
  }
  int star(const char *&p, size_t &slot);
  int value(printf_directive &dp, int kind, bool has_position, size_t position) {
    if (has_position)
      dp.value_slot = position;
    else if (int err = next_slot(dp.value_slot))
      return err;
    return register_slot(dp.value_slot, kind);
  }

private:
  // Result of a step: 0, or the errno of the failure.
  int directive(const char *&p, printf_directive &dp);
  int next_slot(size_t &slot);
  int register_slot(size_t index, int kind) {
    // Sequential directives name the next slot, which the table has room for.
    if (index == a_->n_slots && index < slot_capacity_) {
      a_->slots[index].kind = kind;
      a_->n_slots = index + 1;
      return 0;
    }
    // Positions out of order, within the table's room (most formats that
    // have positions).
    if (index >= slot_capacity_)
      if (int err = grow_slots(index)) return err;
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
  int grow_slots(size_t index);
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
int parser::position(const char *&p, size_t &index, bool &found) {
  found = false;
  if (!reader::is_digit(*p)) return 0;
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
int parser::star(const char *&p, size_t &slot) {
  bool found;
  if (int err = position(p, slot, found)) return err;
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

// Room in the slot table for INDEX.
int parser::grow_slots(size_t index) {
  // Positions are used without gaps and a directive names at most three
  // (width, precision, value): a position beyond three per directive is a
  // gap for certain, refused before a table is sized for it.
  const size_t bound = directive_bound();
  if (bound <= SIZE_MAX / 3 && index >= 3 * bound) return EINVAL;
  size_t capacity = portkit::mul_sat(slot_capacity_, size_t{2});
  if (capacity <= index) {
    if (index == SIZE_MAX) return ENOMEM;
    capacity = index + 1;
  }
  if (!grow_array(a_->slots, a_->inline_slots, a_->n_slots, capacity)) return ENOMEM;
  slot_capacity_ = capacity;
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
  int kind;
  if (int err = reader::read(p, dp, kind, *this)) return err;
  if (dp.width_text_start != nullptr) {
    const size_t n = static_cast<size_t>(dp.width_text_end - dp.width_text_start);
    if (d_->longest_width < n) d_->longest_width = n;
  }
  if (dp.precision_text_start != nullptr) {
    const size_t n = static_cast<size_t>(dp.precision_text_end - dp.precision_text_start);
    if (d_->longest_precision < n) d_->longest_precision = n;
  }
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
    p = reader::literal_end(p);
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
