// Internal: decimal digits of unsigned integers, two per division.
//
// The formatting engine writes its integers with these; they know nothing
// of printf, so that any module writing decimal numbers can share them.
#ifndef PORTKIT_INTERNAL_DECIMAL_DIGITS_H
#define PORTKIT_INTERNAL_DECIMAL_DIGITS_H

#include <stdint.h>
#include <string.h>

namespace portkit::decimal {

// "00" to "99": two decimal digits per division.
struct digit_pairs {
  char text[200];
  constexpr digit_pairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr digit_pairs kDigitPairs{};

// 10^0 to 10^19, for counting digits.
inline constexpr uint64_t kDecimalPowers[] = {1u,
                                              10u,
                                              100u,
                                              1000u,
                                              10000u,
                                              100000u,
                                              1000000u,
                                              10000000u,
                                              100000000u,
                                              1000000000u,
                                              10000000000u,
                                              100000000000u,
                                              1000000000000u,
                                              10000000000000u,
                                              100000000000000u,
                                              1000000000000000u,
                                              10000000000000000u,
                                              100000000000000000u,
                                              1000000000000000000u,
                                              10000000000000000000u};

// Number of decimal digits of V (1 for 0): from the bit length, since
// 1233 / 4096 is just below log10(2), then one comparison to correct it.
inline unsigned decimal_digits(uint64_t v) {
  const unsigned bits = 64 - static_cast<unsigned>(__builtin_clzll(v | 1));
  const unsigned t = (bits * 1233) >> 12; // digits - 1, or one less
  return t + ((v | 1) >= kDecimalPowers[t]);
}

// The pair of digits of R (below 100) just before END.
inline void put_pair(char *end, unsigned r) { memcpy(end - 2, kDigitPairs.text + 2 * r, 2); }

// The digits of W (below 10000) just before END, with no leading zero.
inline void put_below_10000(char *end, uint32_t w) {
  if (w >= 100) {
    put_pair(end, w % 100);
    end -= 2;
    w /= 100;
  }
  if (w >= 10)
    put_pair(end, w);
  else
    end[-1] = static_cast<char>('0' + w);
}

// The digits of W (below 10^8) just before END, with no leading zero. The
// halves of eight digits are split first, so that their pairs come from
// divisions that do not wait for one another.
inline void put_below_10e8(char *end, uint32_t w) {
  if (w < 10000) {
    put_below_10000(end, w);
    return;
  }
  const uint32_t high = w / 10000, low = w % 10000;
  put_pair(end, low % 100);
  put_pair(end - 2, low / 100);
  put_below_10000(end - 4, high);
}

// Writes the decimal digits of V so that they end just before END: in
// 32-bit steps once the value fits, which divide faster, and eight digits
// at a time from there.
inline void put_decimal(char *end, uint64_t v) {
  while (v > UINT32_MAX) {
    const unsigned r = static_cast<unsigned>(v % 100);
    v /= 100;
    end -= 2;
    memcpy(end, kDigitPairs.text + 2 * r, 2);
  }
  const uint32_t w = static_cast<uint32_t>(v);
  if (w < 100000000) {
    put_below_10e8(end, w);
    return;
  }
  const uint32_t low = w % 100000000;
  const uint32_t low_high = low / 10000, low_low = low % 10000;
  put_pair(end, low_low % 100);
  put_pair(end - 2, low_low / 100);
  put_pair(end - 4, low_high % 100);
  put_pair(end - 6, low_high / 100);
  put_below_10000(end - 8, w / 100000000);
}

} // namespace portkit::decimal

#endif
