// A signed 128-bit integer in two 64-bit words, for reference models that
// must hold every value of a 64-bit type and go beyond either end of it (one
// past UINTMAX_MAX, a value times 1024^8) on every target, the 32-bit ones
// included, whose compilers have no 128-bit type. Arithmetic wraps modulo
// 2^128 as two's complement; division truncates toward zero, as the
// built-in types do. Written for clarity, not speed.
#ifndef PORTKIT_TESTS_WIDE_INT_H
#define PORTKIT_TESTS_WIDE_INT_H

#include <stdint.h>

#include <compare>
#include <string>
#include <type_traits>

namespace portkit_test {

class wide_int {
public:
  constexpr wide_int() = default;
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr wide_int(T v) : lo_(static_cast<uint64_t>(v)) {
    if constexpr (std::is_signed_v<T>) hi_ = v < 0 ? UINT64_MAX : 0;
  }
  // The low bits, as a conversion to T would keep them.
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  explicit constexpr operator T() const {
    return static_cast<T>(lo_);
  }

  friend constexpr wide_int operator+(wide_int a, wide_int b) {
    const uint64_t lo = a.lo_ + b.lo_;
    return {a.hi_ + b.hi_ + (lo < a.lo_), lo};
  }
  friend constexpr wide_int operator-(wide_int a) { return wide_int(~a.hi_, ~a.lo_) + 1; }
  friend constexpr wide_int operator-(wide_int a, wide_int b) { return a + -b; }
  // The low 128 bits of the product: the low words' full product from
  // 32-bit halves, and the cross products' low words in the high word.
  friend constexpr wide_int operator*(wide_int a, wide_int b) {
    const uint64_t a0 = a.lo_ & UINT32_MAX, a1 = a.lo_ >> 32;
    const uint64_t b0 = b.lo_ & UINT32_MAX, b1 = b.lo_ >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0;
    const uint64_t middle = (p00 >> 32) + (p01 & UINT32_MAX) + (p10 & UINT32_MAX);
    const uint64_t hi =
        a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + a.hi_ * b.lo_ + a.lo_ * b.hi_;
    return {hi, middle << 32 | (p00 & UINT32_MAX)};
  }
  // D is not zero.
  friend constexpr wide_int operator/(wide_int a, wide_int d) {
    wide_int remainder;
    return divide(a, d, remainder);
  }
  friend constexpr wide_int operator%(wide_int a, wide_int d) {
    wide_int remainder;
    divide(a, d, remainder);
    return remainder;
  }
  // 0 <= N < 128.
  friend constexpr wide_int operator<<(wide_int a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.lo_ << (n - 64), 0};
    return {a.hi_ << n | a.lo_ >> (64 - n), a.lo_ << n};
  }
  constexpr wide_int &operator+=(wide_int b) { return *this = *this + b; }
  constexpr wide_int &operator*=(wide_int b) { return *this = *this * b; }
  constexpr wide_int &operator/=(wide_int d) { return *this = *this / d; }

  friend constexpr bool operator==(const wide_int &, const wide_int &) = default;
  friend constexpr std::strong_ordering operator<=>(const wide_int &a, const wide_int &b) {
    if (a.hi_ != b.hi_) return static_cast<int64_t>(a.hi_) <=> static_cast<int64_t>(b.hi_);
    return a.lo_ <=> b.lo_;
  }

  // In decimal, with a '-' when negative.
  friend std::string to_string(wide_int v) {
    const bool negative = v < 0;
    wide_int magnitude = negative ? -v : v; // -2^127 stays itself, read unsigned
    std::string digits;
    do {
      wide_int digit;
      magnitude = divide_unsigned(magnitude, 10, digit);
      digits.insert(digits.begin(), static_cast<char>('0' + digit.lo_));
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
  }

private:
  constexpr wide_int(uint64_t hi, uint64_t lo) : hi_(hi), lo_(lo) {}
  constexpr bool negative() const { return hi_ >> 63 != 0; }

  // N / D with both read as unsigned numbers, a bit at a time; the
  // remainder in REMAINDER.
  static constexpr wide_int divide_unsigned(wide_int n, wide_int d, wide_int &remainder) {
    wide_int q;
    remainder = 0;
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder << 1;
      remainder.lo_ |= (bit >= 64 ? n.hi_ >> (bit - 64) : n.lo_ >> bit) & 1;
      const bool below = remainder.hi_ != d.hi_ ? remainder.hi_ < d.hi_ : remainder.lo_ < d.lo_;
      if (below) continue;
      remainder = remainder - d;
      (bit >= 64 ? q.hi_ : q.lo_) |= uint64_t{1} << (bit & 63);
    }
    return q;
  }
  static constexpr wide_int divide(wide_int a, wide_int d, wide_int &remainder) {
    const wide_int q = divide_unsigned(a.negative() ? -a : a, d.negative() ? -d : d, remainder);
    if (a.negative()) remainder = -remainder;
    return a.negative() != d.negative() ? -q : q;
  }

  uint64_t hi_ = 0, lo_ = 0;
};

} // namespace portkit_test

#endif
