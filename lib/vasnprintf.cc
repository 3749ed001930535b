#include "vasnprintf.h"

#include <errno.h>
#include <fenv.h>
#include <langinfo.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "printf-args.h"
#include "internal/errno-saver.h"
#include "internal/printf-flags.h"
#include "internal/printf-native.h"
#include "internal/printf-width.h"
#include "printf-parse.h"
#include "printf-special.h"
#include "internal/printf-write.h"
#include "internal/saturating.h"

namespace {

using portkit::add_sat;

constexpr size_t twice_sat(size_t a) { return portkit::mul_sat(a, size_t{2}); }

// Rebuilt directives shorter than this live on the stack.
constexpr size_t kRebuiltStackSize = 4000;

// The output buffer: the caller's (or none) until it first has to grow, a
// heap block from then on.
class output {
public:
  output(char *caller, size_t size) : out_(caller), caller_(caller), capacity_(caller ? size : 0) {}

  char *data() const { return out_; }
  size_t capacity() const { return capacity_; }
  size_t length = 0;
  bool on_heap() const { return out_ != nullptr && out_ != caller_; }

  // Makes room for NEEDED bytes; false when that fails (nothing changed).
  bool ensure(size_t needed) { return needed <= capacity_ || grow(needed); }

  bool append(const char *text, size_t n) {
    if (n == 0) return true;
    if (n > capacity_ - length && !grow(add_sat(length, n))) return false;
    portkit::printf_write::copy_bytes(out_ + length, text, n);
    length += n;
    return true;
  }

  // Terminates the text and gives back the capacity it does not use.
  bool finish() {
    if (!ensure(add_sat<size_t>(length, 1))) return false;
    out_[length] = '\0';
    if (on_heap() && length + 1 < capacity_) {
      const portkit::errno_saver keep; // a failed shrink is no failure of the call
      if (char *shrunk = static_cast<char *>(realloc(out_, length + 1))) {
        out_ = shrunk;
        capacity_ = length + 1;
      }
    }
    return true;
  }

  void discard() {
    if (on_heap()) free(out_);
    out_ = caller_;
  }

private:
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

private:
  char *out_;
  char *const caller_;
  size_t capacity_;
};

// The size modifier that makes snprintf read the value in its slot's type.
constexpr const char *size_modifier(int kind) {
  switch (kind) {
  case SLOT_LONG:
  case SLOT_UNSIGNED_LONG:
  case SLOT_WIDE_CHAR:
  case SLOT_WIDE_STRING: return "l";
  case SLOT_LONG_LONG:
  case SLOT_UNSIGNED_LONG_LONG: return "ll";
  case SLOT_LONG_DOUBLE: return "L";
  default: return "";
  }
}

// One directive rebuilt as a format of its own, with the '*' arguments it
// takes before its value.
struct rebuilt {
  const char *format;
  int stars[2];
  int n_stars = 0;
};

template <class T> int call(char *buf, size_t room, const rebuilt &r, T arg) {
  switch (r.n_stars) {
  case 0: return snprintf(buf, room, r.format, arg);
  case 1: return snprintf(buf, room, r.format, r.stars[0], arg);
  default: return snprintf(buf, room, r.format, r.stars[0], r.stars[1], arg);
  }
}

// Passes the value in the type that the rebuilt directive makes snprintf
// read: narrow integers promoted to int (sign- or zero-extended by their
// own type), the 64-bit integers, pointers, double, long double.
int call(char *buf, size_t room, const rebuilt &r, const printf_arg_slot &s) {
  switch (s.kind) {
  case SLOT_SIGNED_CHAR: return call<int>(buf, room, r, s.a.a_schar);
  case SLOT_UNSIGNED_CHAR: return call<int>(buf, room, r, s.a.a_uchar);
  case SLOT_SHORT: return call<int>(buf, room, r, s.a.a_short);
  case SLOT_UNSIGNED_SHORT: return call<int>(buf, room, r, s.a.a_ushort);
  case SLOT_INT: return call(buf, room, r, s.a.a_int);
  case SLOT_UNSIGNED_INT: return call(buf, room, r, s.a.a_uint);
  case SLOT_CHAR: return call(buf, room, r, s.a.a_char);
  case SLOT_WIDE_CHAR: return call(buf, room, r, s.a.a_wide_char);
  case SLOT_LONG: return call(buf, room, r, s.a.a_long);
  case SLOT_UNSIGNED_LONG: return call(buf, room, r, s.a.a_ulong);
  case SLOT_LONG_LONG: return call(buf, room, r, s.a.a_longlong);
  case SLOT_UNSIGNED_LONG_LONG: return call(buf, room, r, s.a.a_ulonglong);
  case SLOT_DOUBLE: return call(buf, room, r, s.a.a_double);
  case SLOT_LONG_DOUBLE: return call(buf, room, r, s.a.a_longdouble);
  case SLOT_STRING: return call(buf, room, r, s.a.a_string);
  case SLOT_WIDE_STRING: return call(buf, room, r, s.a.a_wide_string);
  case SLOT_POINTER: return call(buf, room, r, s.a.a_pointer);
  default: abort(); // counts are the engine's own; the parser makes no other kind
  }
}

// A finite 'f', 'e' or 'a' text holds a digit, the radix character and
// every digit of the precision: from a precision of INT_MAX - 3 on it cannot
// fit the INT_MAX limit. Said at once, since glibc's snprintf takes many
// seconds to find that out, and then reports an empty text.
bool needs_int_max_digits(const printf_directive &dp, const printf_arg_table &args) {
  switch (dp.conversion_char) {
  case 'f':
  case 'F':
  case 'e':
  case 'E':
  case 'a':
  case 'A': break;
  default: return false;
  }
  if (dp.precision_text_start == nullptr) return false;
  // Delegated long double values are finite: the special path took the rest.
  const printf_arg_slot &s = args.slots[dp.value_slot];
  if (s.kind == SLOT_DOUBLE && !std::isfinite(s.a.a_double)) return false;
  const portkit::printf_width::resolved r = portkit::printf_width::resolve(dp, args.slots);
  return r.has_precision && r.precision >= static_cast<size_t>(INT_MAX) - 3;
}

char *copy(char *q, const char *start, const char *end) {
  const size_t n = static_cast<size_t>(end - start);
  memcpy(q, start, n);
  return q + n;
}

// Frees a block on scope exit unless it is the stack buffer beside it.
class block_owner {
public:
  block_owner(char *block, const char *stack) : block_(block), stack_(stack) {}
  ~block_owner() {
    if (block_ != stack_) free(block_);
  }
  block_owner(const block_owner &) = delete;
  block_owner &operator=(const block_owner &) = delete;

private:
  char *block_;
  const char *stack_;
};

class engine {
public:
  engine(char *out_buf, size_t size) : out_(out_buf, size) {
    directives_.items = directives_.inline_items;
    args_.slots = args_.inline_slots;
  }
  ~engine() {
    const portkit::errno_saver keep; // the caller sees the errno of the failing step
    if (rebuilt_buf_ != rebuilt_stack_) free(rebuilt_buf_);
    if (directives_.items != directives_.inline_items) free(directives_.items);
    if (args_.slots != args_.inline_slots) free(args_.slots);
  }
  engine(const engine &) = delete;
  engine &operator=(const engine &) = delete;

  char *run(const char *format, va_list ap, size_t *out_len);

private:
  // Each returns 0, or the errno of the failure.
  int prepare(const char *format, va_list ap);
  int produce(const printf_directive &dp);
  int produce_literal(const char *start, const char *end);
  int produce_percent();
  int produce_count(const printf_directive &dp);
  int produce_special(const printf_directive &dp);
  int produce_native(const printf_directive &dp, const printf_arg_slot &s,
                     portkit::printf_native::route route);
  bool produce_bare(const printf_directive &dp, const printf_arg_slot &s,
                    portkit::printf_native::route route);
  int produce_floating(const printf_directive &dp, const printf_arg_slot &s);
  int put_field(const portkit::printf_write::field &f);
  bool floating_native();
  int produce_snprintf(const printf_directive &dp);
  const printf_arg_slot &slot(size_t index) const { return args_.slots[index]; }
  int star(size_t index) const {
    if (index >= args_.n_slots || slot(index).kind != SLOT_INT) abort();
    return slot(index).a.a_int;
  }

  output out_;
  printf_directive_list directives_;
  printf_arg_table args_;
  // Whether doubles are converted here in this call: -1 until a directive
  // first asks.
  signed char floating_native_ = -1;
  char *rebuilt_buf_ = rebuilt_stack_;
  char rebuilt_stack_[kRebuiltStackSize];
};

int engine::prepare(const char *format, va_list ap) {
  // On failure the parser has freed its tables and pointed them back at
  // their inline storage.
  if (printf_parse(format, &directives_, &args_) != 0) return errno;
  if (printf_fetchargs(ap, &args_) != 0) return EINVAL;
  // '%', seven flags, width, precision, "ll", conversion, NUL: 13 bytes
  // besides the texts, which 7 + ... + 6 covers.
  const size_t size = add_sat<size_t>(
      add_sat<size_t>(add_sat<size_t>(7, directives_.longest_width), directives_.longest_precision),
      6);
  if (size == SIZE_MAX) return ENOMEM;
  if (size >= kRebuiltStackSize) {
    rebuilt_buf_ = static_cast<char *>(malloc(size));
    if (rebuilt_buf_ == nullptr) {
      rebuilt_buf_ = rebuilt_stack_;
      return ENOMEM;
    }
  }
  return 0;
}

int engine::produce_literal(const char *start, const char *end) {
  return out_.append(start, static_cast<size_t>(end - start)) ? 0 : ENOMEM;
}

int engine::produce_percent() { return out_.append("%", 1) ? 0 : ENOMEM; }

int engine::produce_count(const printf_directive &dp) {
  const printf_arg_slot &s = slot(dp.value_slot);
  const size_t n = out_.length;
  switch (s.kind) {
  case SLOT_COUNT_SIGNED_CHAR: *s.a.a_count_schar_pointer = static_cast<signed char>(n); break;
  case SLOT_COUNT_SHORT: *s.a.a_count_short_pointer = static_cast<short>(n); break;
  case SLOT_COUNT_INT: *s.a.a_count_int_pointer = static_cast<int>(n); break;
  case SLOT_COUNT_LONG: *s.a.a_count_long_pointer = static_cast<long>(n); break;
  case SLOT_COUNT_LONG_LONG: *s.a.a_count_longlong_pointer = static_cast<long long>(n); break;
  default: abort();
  }
  return 0;
}

int engine::produce_special(const printf_directive &dp) {
  char stack[PRINTF_SPECIAL_BUFSIZE];
  size_t len;
  char *text = printf_special_format(&dp, &args_, stack, &len);
  if (text == nullptr) return ENOMEM;
  block_owner owner(text, stack); // freed on every path, the failing one included
  if (len >= out_.capacity() - out_.length && !out_.ensure(add_sat(out_.length, len)))
    return ENOMEM;
  memcpy(out_.data() + out_.length, text, len);
  out_.length += len;
  return 0;
}

// Doubles are converted here only when their text is the one the C
// library gives with no locale or rounding mode to consult: rounding to
// nearest and the radix character '.'. Asked once per call.
bool engine::floating_native() {
  if (floating_native_ < 0) {
    const char *radix = nl_langinfo(RADIXCHAR);
    floating_native_ = fegetround() == FE_TONEAREST && radix[0] == '.' && radix[1] == '\0';
  }
  return floating_native_ != 0;
}

// Appends a converted field with the room rule of the snprintf path (two
// bytes to start with, and one spare byte beyond the NUL after the text),
// so that a result lands in the caller's buffer or a heap block, of the
// same capacity, whichever path produced it.
int engine::put_field(const portkit::printf_write::field &f) {
  const size_t len = f.length();
  if (len > static_cast<size_t>(INT_MAX) - 2) return EOVERFLOW;
  if (!out_.ensure(add_sat<size_t>(out_.length, 2))) return ENOMEM;
  if (len + 2 > out_.capacity() - out_.length) {
    const size_t needed = add_sat(out_.length, len + 2);
    const size_t doubled = twice_sat(out_.capacity());
    if (!out_.ensure(needed > doubled ? needed : doubled)) return ENOMEM;
  }
  f.write(out_.data() + out_.length);
  out_.length += len;
  return 0;
}

// Most directives are a bare "%d", "%s" or "%c": no flags, width or
// precision, so the text is the value's alone. Written in place when it
// fits with the spare byte of the room rule; false (nothing done) leaves
// the directive, growth included, to the general path.
bool engine::produce_bare(const printf_directive &dp, const printf_arg_slot &s,
                          portkit::printf_native::route route) {
  namespace native = portkit::printf_native;
  const size_t room = out_.capacity() - out_.length;
  switch (route) {
  case native::route::integer: {
    uint64_t mag;
    const bool negative = native::integer_value(s, mag);
    const size_t n = native::digit_count(dp.conversion_char, mag);
    if (n + negative + 2 > room) return false;
    char *q = out_.data() + out_.length;
    if (negative) *q = '-';
    native::put_digits(dp.conversion_char, mag, q + negative + n);
    out_.length += n + negative;
    return true;
  }
  case native::route::string: {
    const size_t n = strlen(s.a.a_string);
    if (n > room || room - n < 2 || n > static_cast<size_t>(INT_MAX) - 2) return false;
    portkit::printf_write::copy_bytes(out_.data() + out_.length, s.a.a_string, n);
    out_.length += n;
    return true;
  }
  case native::route::character:
    if (room < 3) return false;
    out_.data()[out_.length++] = static_cast<char>(s.a.a_char);
    return true;
  default: return false;
  }
}

int engine::produce_native(const printf_directive &dp, const printf_arg_slot &s,
                           portkit::printf_native::route route) {
  namespace native = portkit::printf_native;
  if (dp.flag_bits == 0 && dp.width_text_start == nullptr && dp.precision_text_start == nullptr)
    if (produce_bare(dp, s, route)) return 0;
  native::options op;
  if (!native::read_options(dp, args_.slots, op)) return EOVERFLOW;
  portkit::printf_write::field f;
  char buf[native::kIntegerBuffer];
  switch (route) {
  case native::route::integer:
    native::integer_field(op, dp.conversion_char, s, buf + sizeof buf, f);
    break;
  case native::route::pointer: native::pointer_field(op, s.a.a_pointer, buf + sizeof buf, f); break;
  case native::route::character:
    buf[0] = static_cast<char>(s.a.a_char);
    native::text_field(op, buf, 1, f);
    break;
  case native::route::string: native::string_field(op, s.a.a_string, f); break;
  default: abort();
  }
  return put_field(f);
}

// Bodies up to this size are built on the stack.
constexpr size_t kFloatingStackSize = 1024;

int engine::produce_floating(const printf_directive &dp, const printf_arg_slot &s) {
  namespace native = portkit::printf_native;
  native::options op;
  if (!native::read_options(dp, args_.slots, op)) return EOVERFLOW;
  const double x = s.a.a_double;
  if (std::isfinite(x) && native::floating_overflows(op, dp.conversion_char)) return EOVERFLOW;
  char stack[kFloatingStackSize];
  char *body = stack;
  const size_t size = native::floating_body_bound(op, dp.conversion_char);
  if (size > sizeof stack) {
    body = static_cast<char *>(malloc(size));
    if (body == nullptr) return ENOMEM;
  }
  block_owner owner(body, stack);
  portkit::printf_write::field f;
  native::floating_field(op, dp.conversion_char, x, body, size, f);
  return put_field(f);
}

int engine::produce_snprintf(const printf_directive &dp) {
  rebuilt r;
  char *q = rebuilt_buf_;
  *q++ = '%';
  q = portkit::printf_flags::put(q, dp.flag_bits);
  if (dp.width_text_start != nullptr) {
    q = copy(q, dp.width_text_start, dp.width_text_end);
    if (dp.width_slot != NO_SLOT) r.stars[r.n_stars++] = star(dp.width_slot);
  }
  if (dp.precision_text_start != nullptr) {
    q = copy(q, dp.precision_text_start, dp.precision_text_end);
    if (dp.precision_slot != NO_SLOT) r.stars[r.n_stars++] = star(dp.precision_slot);
  }
  const printf_arg_slot &s = slot(dp.value_slot);
  if (needs_int_max_digits(dp, args_)) return EOVERFLOW;
  for (const char *m = size_modifier(s.kind); *m != '\0'; ++m) *q++ = *m;
  *q++ = dp.conversion_char;
  *q = '\0';
  r.format = rebuilt_buf_;

  // snprintf is never offered fewer than 2 bytes.
  if (!out_.ensure(add_sat<size_t>(out_.length, 2))) return ENOMEM;
  const int saved = errno;
  for (;;) {
    size_t room = out_.capacity() - out_.length;
    if (room > INT_MAX) room = INT_MAX;
    errno = 0;
    const int ret = call(out_.data() + out_.length, room, r, s);
    if (ret < 0) {
      if (errno != 0) return errno;
      return dp.conversion_char == 'c' || dp.conversion_char == 's' ? EILSEQ : EINVAL;
    }
    // A floating-point text always has a digit, "inf" or "nan": an empty
    // one is the C library giving up on a size it cannot represent (glibc
    // does so for precisions near INT_MAX), not a result. (An integer may
    // rightly be empty: "%.0d" of 0.)
    if (ret == 0 && portkit::printf_width::is_floating(dp.conversion_char)) return EOVERFLOW;
    // The fit rule: a text fits only with one spare byte beyond its NUL.
    // snprintf's result does tell a text that exactly fills the room apart
    // from a cut one; the spare byte is the engine's own rule, which
    // put_field follows as well, so that a result lands in a buffer of the
    // same capacity whichever of the two paths produced it.
    if (static_cast<unsigned>(ret) + 1u < room) {
      out_.length += static_cast<size_t>(ret);
      errno = saved;
      return 0;
    }
    if (room == INT_MAX) return EOVERFLOW;
    const size_t needed = add_sat<size_t>(out_.length, static_cast<unsigned>(ret) + 2u);
    const size_t doubled = twice_sat(out_.capacity());
    if (!out_.ensure(needed > doubled ? needed : doubled)) return ENOMEM;
  }
}

int engine::produce(const printf_directive &dp) {
  if (dp.conversion_char == '%') {
    if (dp.value_slot != NO_SLOT) abort();
    return produce_percent();
  }
  if (dp.value_slot == NO_SLOT || dp.value_slot >= args_.n_slots) abort();
  if (dp.conversion_char == 'n') return produce_count(dp);
  const printf_arg_slot &s = slot(dp.value_slot);
  namespace native = portkit::printf_native;
  const native::route route = native::choose(dp, s.kind);
  if (route == native::route::floating) {
    if (floating_native()) return produce_floating(dp, s);
  } else if (route != native::route::delegate) {
    return produce_native(dp, s, route);
  }
  if (printf_special_wanted(&dp, &args_)) return produce_special(dp);
  return produce_snprintf(dp);
}

char *engine::run(const char *format, va_list ap, size_t *out_len) {
  int err = prepare(format, ap);
  const char *literal = format;
  for (size_t i = 0; err == 0; ++i) {
    const printf_directive &dp = directives_.items[i];
    err = produce_literal(literal, dp.text_start);
    if (i == directives_.n_items) break; // the sentinel: only its literal text
    if (err == 0) err = produce(dp);
    literal = dp.text_end;
  }
  if (err == 0 && !out_.finish()) err = ENOMEM;
  if (err != 0) {
    out_.discard();
    errno = err;
    return nullptr;
  }
  *out_len = out_.length;
  return out_.data();
}

} // namespace

char *vasnprintf(char *out_buf, size_t *out_len, const char *format, va_list ap) {
  engine e(out_buf, *out_len);
  return e.run(format, ap, out_len);
}
