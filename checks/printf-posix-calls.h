// The 40 calls that check-vfprintf-posix and check-vprintf-posix both make,
// in order. PRINT(format, args...) is the program's own variadic printer;
// the expected output is check-printf-posix.out.
#ifndef PORTKIT_CHECKS_PRINTF_POSIX_CALLS_H
#define PORTKIT_CHECKS_PRINTF_POSIX_CALLS_H

#include <stddef.h>
#include <stdint.h>

template <class Print> void printf_posix_calls(Print print) {
  // At run time, so the compiler cannot fold the infinities away.
  volatile double zero = 0.0;
  const double inf = 1.0 / zero;

  // Each value is followed by 33, which the trailing " %d" consumes, and by
  // two surplus arguments that no directive uses.
  print("%ju %d\n", static_cast<uintmax_t>(12345671), 33, 44, 55);
  print("%zu %d\n", static_cast<size_t>(12345672), 33, 44, 55);
  print("%tu %d\n", static_cast<ptrdiff_t>(12345673), 33, 44, 55);

  print("%a %d\n", 0.0, 33, 44, 55);
  print("%a %d\n", inf, 33, 44, 55);
  print("%a %d\n", -inf, 33, 44, 55);
  print("%010a %d\n", inf, 33, 44, 55);

  print("%f %d\n", 12.75, 33, 44, 55);
  print("%f %d\n", 1234567.0, 33, 44, 55);
  print("%f %d\n", -0.03125, 33, 44, 55);
  print("%f %d\n", 0.0, 33, 44, 55);
  print("%015f %d\n", 1234.0, 33, 44, 55);
  print("%.f %d\n", 1234.0, 33, 44, 55);
  print("%.2f %d\n", 999.95, 33, 44, 55);
  print("%.2f %d\n", 999.996, 33, 44, 55);

  print("%Lf %d\n", 12.75L, 33, 44, 55);
  print("%Lf %d\n", 1234567.0L, 33, 44, 55);
  print("%Lf %d\n", -0.03125L, 33, 44, 55);
  print("%Lf %d\n", 0.0L, 33, 44, 55);
  print("%015Lf %d\n", 1234.0L, 33, 44, 55);
  print("%.Lf %d\n", 1234.0L, 33, 44, 55);
  print("%.2Lf %d\n", 999.95L, 33, 44, 55);
  print("%.2Lf %d\n", 999.996L, 33, 44, 55);

  print("%F %d\n", 12.75, 33, 44, 55);
  print("%F %d\n", 1234567.0, 33, 44, 55);
  print("%F %d\n", -0.03125, 33, 44, 55);
  print("%F %d\n", 0.0, 33, 44, 55);
  print("%015F %d\n", 1234.0, 33, 44, 55);
  print("%.F %d\n", 1234.0, 33, 44, 55);
  print("%.2F %d\n", 999.95, 33, 44, 55);
  print("%.2F %d\n", 999.996, 33, 44, 55);

  print("%LF %d\n", 12.75L, 33, 44, 55);
  print("%LF %d\n", 1234567.0L, 33, 44, 55);
  print("%LF %d\n", -0.03125L, 33, 44, 55);
  print("%LF %d\n", 0.0L, 33, 44, 55);
  print("%015LF %d\n", 1234.0L, 33, 44, 55);
  print("%.LF %d\n", 1234.0L, 33, 44, 55);
  print("%.2LF %d\n", 999.95L, 33, 44, 55);
  print("%.2LF %d\n", 999.996L, 33, 44, 55);

  // Positional arguments, resolved before snprintf sees two plain "%d".
  print("%2$d %1$d\n", 33, 55);
}

#endif
