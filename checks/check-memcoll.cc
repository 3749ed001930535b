// memcoll0 in the C locale: identical arrays, and arrays whose embedded
// NUL bytes decide the comparison.
#include <portkit/memcoll.h>

#include "check.h"

namespace {

struct row {
  const char *a;
  size_t a_size;
  const char *b; // null: the same pointer as a
  size_t b_size;
  int sign; // -1, 0, 1, or 2 for "nonzero"
};

constexpr row rows[] = {
    {"", 1, nullptr, 1, 0},        {"fo", 3, nullptr, 3, 0},    {"foo", 4, nullptr, 4, 0},
    {"foo\0", 5, "foob", 5, 2},    {"f", 2, "b", 2, 2},         {"foo", 4, "bar", 4, 2},
    {"foo\0", 5, "moo\0", 5, -1},  {"moo\0", 5, "foo\0", 5, 1}, {"oom", 4, "oop", 4, -1},
    {"oop", 4, "oom", 4, 1},       {"foo\0", 5, "foob", 5, -1}, {"foob", 5, "foo\0", 5, 1},
    {"1\0", 3, "2\0", 3, -1},      {"2\0", 3, "1\0", 3, 1},     {"x\0001", 4, "x\0002", 4, -1},
    {"x\0002", 4, "x\0001", 4, 1},
};

} // namespace

int main() {
  for (const row &r : rows) {
    const int result = memcoll0(r.a, r.a_size, r.b != nullptr ? r.b : r.a, r.b_size);
    switch (r.sign) {
    case -1: REQUIRE(result < 0); break;
    case 0: REQUIRE(result == 0); break;
    case 1: REQUIRE(result > 0); break;
    default: REQUIRE(result != 0); break;
    }
  }
  return 0;
}
