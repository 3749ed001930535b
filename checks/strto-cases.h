// The table shared by check-strtoimax, check-strtoumax, check-strtoll and
// check-strtoull: base-10 conversions whose result, end pointer and errno
// are checked in that order. The unsigned functions expect the negative
// results as the same 64-bit patterns (-23 is 18446744073709551593).
#ifndef PORTKIT_CHECK_STRTO_CASES_H
#define PORTKIT_CHECK_STRTO_CASES_H

#include <errno.h>
#include <stddef.h>
#include <string.h>

#include "check.h"

namespace strto_cases {

struct conversion_case {
  const char *input;
  long long expected;
  size_t consumed;
  bool nothing_converted; // errno may then be 0 or EINVAL
};

inline constexpr conversion_case kCases[] = {
    {"", 0, 0, true},
    {" ", 0, 0, true},
    {" +", 0, 0, true},
    {" -", 0, 0, true},
    {"0", 0, 1, false},
    {"+0", 0, 2, false},
    {"-0", 0, 2, false},
    {"23", 23, 2, false},
    {" 23", 23, 3, false},
    {"+23", 23, 3, false},
    {"-23", -23, 3, false},
    {"2147483647", 2147483647, 10, false},
    {"-2147483648", -2147483647LL - 1, 11, false},
    {"4294967295", 4294967295LL, 10, false},
};

// Runs every case through CONVERT; the first expectation that fails aborts
// with a report naming this file.
template <class T> void run(T (*convert)(const char *, char **, int)) {
  for (const conversion_case &c : kCases) {
    char buf[16];
    REQUIRE(strlen(c.input) < sizeof buf);
    memcpy(buf, c.input, strlen(c.input) + 1);
    char *end;
    errno = 0;
    const T result = convert(buf, &end, 10);
    const int saved_errno = errno;
    REQUIRE(result == static_cast<T>(c.expected));
    REQUIRE(end == buf + c.consumed);
    REQUIRE(saved_errno == 0 || (c.nothing_converted && saved_errno == EINVAL));
  }
}

} // namespace strto_cases

#endif
