// Internal: saturating arithmetic for sizes.
//
// A size that derives from input must never wrap: a sum or product that
// does not fit is the type's maximum instead, which callers report as
// "too large" (ENOMEM), so one test at the end covers every step.
#ifndef PORTKIT_INTERNAL_SATURATING_H
#define PORTKIT_INTERNAL_SATURATING_H

#include <limits>
#include <type_traits>

namespace portkit {

template <class T> constexpr T add_sat(T a, T b) {
  static_assert(std::is_unsigned_v<T>, "saturation is for sizes and counts");
  T sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<T>::max() : sum;
}

template <class T> constexpr T mul_sat(T a, T b) {
  static_assert(std::is_unsigned_v<T>, "saturation is for sizes and counts");
  T product;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<T>::max() : product;
}

} // namespace portkit

#endif
