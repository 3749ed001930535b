// The xstrtol family as one template: the members differ only in their
// type, their C library conversion and whether a leading '-' is allowed.
#ifndef PORTKIT_INTERNAL_XSTRTOL_TEMPLATE_H
#define PORTKIT_INTERNAL_XSTRTOL_TEMPLATE_H

#include <portkit/xstrtol.h>

#include "../interface/assertion.h"

#include <ctype.h>
#include <errno.h>
#include <stdint.h>
#include <string.h>

#include <concepts>
#include <limits>
#include <type_traits>

namespace portkit::xstrtol_impl {

// The types a multiplier (a positive int) converts to unchanged.
template <class T>
concept scalable = std::integral<T> && sizeof(T) >= sizeof(int);

// Sets *X, a product that did not fit, to the limit of its sign; returns 1,
// the overflow.
template <scalable T> int saturate(T *x) {
  using limits = std::numeric_limits<T>;
  if constexpr (std::is_signed_v<T>)
    *x = *x < 0 ? limits::min() : limits::max();
  else
    *x = limits::max();
  return 1;
}

// Multiplies *X by SCALE (at least 1), saturating at the type's limits.
// Returns 1 when the product did not fit, else 0. The product overflows
// exactly when *X lies beyond the limit divided by SCALE (rounded towards
// zero), the test of the definition, without its division; a negative *X
// saturates at the minimum, a positive one at the maximum.
template <scalable T> int bkm_scale(T *x, int scale) {
  T product;
  if (__builtin_mul_overflow(*x, static_cast<T>(scale), &product)) [[unlikely]]
    return saturate(x);
  *x = product;
  return 0;
}

// Scales *X by BASE to the POWER, one step at a time: a saturated value
// stays saturated through the remaining steps and still reports overflow.
template <scalable T> int bkm_scale_by_power(T *x, int base, int power) {
  int overflow = 0;
  while (power-- > 0) overflow |= bkm_scale(x, base);
  return overflow;
}

// The power of the base that a suffix letter stands for, or 0 for a letter
// with a fixed multiplier or none.
constexpr int suffix_power(char c) {
  switch (c) {
  case 'K':
  case 'k': return 1;
  case 'M':
  case 'm': return 2;
  case 'G':
  case 'g': return 3;
  case 'T':
  case 't': return 4;
  case 'P': return 5;
  case 'E': return 6;
  case 'Z': return 7;
  case 'Y': return 8;
  default: return 0;
  }
}

// The multiplier of a letter that does not depend on the base, or 0.
constexpr int suffix_fixed(char c) {
  switch (c) {
  case 'b': return 512;
  case 'B': return 1024; // a block of 1024 bytes whatever the base
  case 'c': return 1;
  case 'w': return 2;
  default: return 0;
  }
}

constexpr strtol_error operator|(strtol_error a, int b) {
  return static_cast<strtol_error>(static_cast<int>(a) | b);
}

// A suffix letter is accepted only when the caller listed it; the string's
// terminator never counts as listed. The lists are a few letters long: a
// plain loop finds one before a call to strchr has begun.
inline bool listed(const char *valid_suffixes, char c) {
  if (c == '\0') return false;
  for (; *valid_suffixes != '\0'; ++valid_suffixes)
    if (*valid_suffixes == c) return true;
  return false;
}

// BASE (1000 or 1024) to the POWER (1 to 8) in T, or 0 when T cannot hold it.
template <scalable T> constexpr T power_of(int base, int power) {
  T result = 1;
  for (int i = 0; i < power; ++i)
    if (__builtin_mul_overflow(result, static_cast<T>(base), &result)) return 0;
  return result;
}

// bkm_scale_by_power for the bases and powers of the suffix letters, in one
// multiplication: the steps overflow exactly when the whole product does,
// since each one only moves the value away from zero, and a saturated
// value stays at the limit of its sign through the remaining steps. A
// power that T cannot hold overflows with every value but 0.
template <scalable T> int scale_by_suffix(T *x, int base, int power) {
  static constexpr auto table = [] {
    struct powers {
      T of_1000[9], of_1024[9];
    } t{};
    for (int i = 0; i <= 8; ++i) {
      t.of_1000[i] = power_of<T>(1000, i);
      t.of_1024[i] = power_of<T>(1024, i);
    }
    return t;
  }();
  const T m = base == 1000 ? table.of_1000[power] : table.of_1024[power];
  if (m == 0) return *x == 0 ? 0 : saturate(x);
  T product;
  if (__builtin_mul_overflow(*x, m, &product)) [[unlikely]]
    return saturate(x);
  *x = product;
  return 0;
}

// Whether S, after any white space (as isspace classifies it), starts with '-'.
[[gnu::noinline]] inline bool negative(const char *s) {
  const unsigned char *q = reinterpret_cast<const unsigned char *>(s);
  while (isspace(*q)) ++q;
  return *q == '-';
}

template <scalable T> using conversion = T (*)(const char *, char **, int);

// The C library's conversion for the common case: base 10 (or base 0 with a
// leading nonzero digit), the string starting with a digit, so no blank, no
// sign and no prefix can follow. Gives what the library gives there: the
// value of all the digits, or on overflow the type's maximum with errno
// ERANGE, and *END past the last digit. Returns the errno value the library
// would leave, 0 or ERANGE. For types of up to 64 bits, whatever the
// target's widths: the first 19 digits never overflow the 64-bit
// accumulator, and the type's own limit is checked at the end.
template <scalable T> inline int decimal_digits(const char *s, char **end, T *value) {
  static_assert(sizeof(T) <= sizeof(uint64_t));
  constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max());
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  // Leading zeros add no value and must not count towards the 19 digits.
  while (*p == '0') ++p;
  uint64_t v = 0;
  int n = 0;
  unsigned d;
  for (; n < 19 && (d = unsigned(*p) - '0') <= 9u; ++n, ++p) v = v * 10 + d;
  bool overflow = false;
  if ((d = unsigned(*p) - '0') <= 9u) {
    // A twentieth digit: it may still fit (unsigned), and any further one
    // cannot.
    overflow = __builtin_mul_overflow(v, uint64_t{10}, &v) || __builtin_add_overflow(v, d, &v);
    for (++p; unsigned(*p) - '0' <= 9u; ++p) overflow = true;
  }
  overflow |= v > limit;
  *end = const_cast<char *>(reinterpret_cast<const char *>(p));
  *value = overflow ? std::numeric_limits<T>::max() : static_cast<T>(v);
  return overflow ? ERANGE : 0;
}

// Everything past the common case of convert(): nothing consumed, a
// conversion error, or characters after the number. TMP and CONVERSION_ERRNO
// are what the C library's conversion left.
template <scalable T>
[[gnu::noinline]] strtol_error finish(const char *s, char **p, T tmp, int conversion_errno, T *val,
                                      const char *valid_suffixes) {
  strtol_error err = XSTRTOL_OK;
  if (*p == s) {
    // A bare suffix means one unit of it.
    if (valid_suffixes != nullptr && listed(valid_suffixes, **p))
      tmp = 1;
    else
      return XSTRTOL_INVALID;
  } else if (conversion_errno != 0) {
    if (conversion_errno != ERANGE) return XSTRTOL_INVALID;
    err = XSTRTOL_OVERFLOW; // tmp holds the C library's saturated value
  }

  if (valid_suffixes == nullptr || **p == '\0') {
    *val = tmp;
    return err;
  }
  const char letter = **p;
  if (!listed(valid_suffixes, letter)) {
    *val = tmp;
    return err | XSTRTOL_INVALID_SUFFIX;
  }

  // The two-letter forms, when '0' is listed, change nothing unless a
  // letter of theirs follows: only then is the list searched for '0'.
  int power_base = 1024;
  int length = 1;
  const char second = (*p)[1];
  if ((second == 'i' || second == 'B' || second == 'D') && strchr(valid_suffixes, '0') != nullptr) {
    switch (second) {
    case 'i':
      if ((*p)[2] == 'B') length = 3;
      break;
    case 'B':
    case 'D':
      power_base = 1000;
      length = 2;
      break;
    default: break;
    }
  }

  int overflow;
  if (const int power = suffix_power(letter); power != 0) {
    overflow = scale_by_suffix(&tmp, power_base, power);
  } else if (const int multiplier = suffix_fixed(letter); multiplier != 0) {
    overflow = bkm_scale(&tmp, multiplier);
  } else {
    // Listed by the caller but standing for no multiplier.
    *val = tmp;
    return err | XSTRTOL_INVALID_SUFFIX;
  }

  err = err | overflow;
  *p += length;
  if (**p != '\0') err = err | XSTRTOL_INVALID_SUFFIX;
  *val = tmp;
  return err;
}

// FUNCTION is the member's own name, for the assertion report. With
// DIGITS, the common case takes decimal_digits in place of CONVERT; the
// tests hold the two to the same results.
template <scalable T, conversion<T> Convert, bool Digits = sizeof(T) <= sizeof(uint64_t)>
inline strtol_error convert(const char *function, const char *s, char **ptr, int base, T *val,
                            const char *valid_suffixes) {
  // Checked in every build, NDEBUG or not: a bad base would otherwise come
  // back from the C library as an ordinary "invalid" result.
  if (!(0 <= base && base <= 36)) [[unlikely]]
    __assert_fail("0 <= strtol_base && strtol_base <= 36", "lib/xstrtol", __LINE__, function);

  if constexpr (std::is_unsigned_v<T>) {
    // The C library would accept "-1" and wrap it to the maximum. A leading
    // digit, the common case, is never white space: no scan then.
    if (unsigned(static_cast<unsigned char>(*s) - '0') > 9u && negative(s)) return XSTRTOL_INVALID;
  }

  char *local_end;
  char **p = ptr != nullptr ? ptr : &local_end;

  // Base 1 passes the range check but no conversion accepts it, and the C
  // library then leaves the end pointer unset: report the conversion error
  // without calling it, with nothing consumed.
  if (base == 1) [[unlikely]] {
    *p = const_cast<char *>(s);
    return XSTRTOL_INVALID;
  }

  T tmp;
  int conversion_errno = -1;
  if constexpr (Digits) {
    if (unsigned(static_cast<unsigned char>(*s) - '0') <= 9u &&
        (base == 10 || (base == 0 && *s != '0'))) {
      conversion_errno = decimal_digits(s, p, &tmp);
      errno = conversion_errno; // as the library's call, after the reset, leaves it
    }
  }
  if (conversion_errno < 0) {
    errno = 0;
    tmp = Convert(s, p, base);
    conversion_errno = errno;
  }
  // The common case, kept short: a number that fits, with nothing after it
  // or nothing examined after it.
  if (*p != s && conversion_errno == 0 && (valid_suffixes == nullptr || **p == '\0')) [[likely]] {
    *val = tmp;
    return XSTRTOL_OK;
  }
  return finish(s, p, tmp, conversion_errno, val, valid_suffixes);
}

} // namespace portkit::xstrtol_impl

#endif
