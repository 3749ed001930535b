// memcasecmp: length 0 touches nothing, NUL bytes are ordinary bytes, and
// the result does not depend on the arrays' alignment.
#include <portkit/memcasecmp.h>

#include <sys/mman.h>

#include "check.h"

namespace {

// A pointer at which any access faults: the start of an inaccessible page
// that follows an accessible one. Null when the mapping cannot be made.
void *zerosize_ptr() {
  const size_t page = static_cast<size_t>(getpagesize());
  void *two = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (two == MAP_FAILED) return nullptr;
  char *second = static_cast<char *>(two) + page;
  if (mprotect(second, page, PROT_NONE) != 0) return nullptr;
  return second;
}

} // namespace

int main() {
  REQUIRE(memcasecmp(zerosize_ptr(), zerosize_ptr(), 0) == 0);

  REQUIRE(memcasecmp("foo", "foobar", 2) == 0);
  REQUIRE(memcasecmp("foo", "foobar", 3) == 0);
  REQUIRE(memcasecmp("foo", "foobar", 4) != 0);
  REQUIRE(memcasecmp("foo", "bar", 1) != 0);
  REQUIRE(memcasecmp("foo", "bar", 3) != 0);

  REQUIRE(memcasecmp("foo", "moo", 4) < 0);
  REQUIRE(memcasecmp("moo", "foo", 4) > 0);
  REQUIRE(memcasecmp("oomph", "oops", 3) < 0);
  REQUIRE(memcasecmp("oops", "oomph", 3) > 0);
  REQUIRE(memcasecmp("foo", "foobar", 4) < 0);
  REQUIRE(memcasecmp("foobar", "foo", 4) > 0);

  REQUIRE(memcasecmp("1\0", "2\0", 2) < 0);
  REQUIRE(memcasecmp("2\0", "1\0", 2) > 0);
  REQUIRE(memcasecmp("x\0001", "x\0002", 3) < 0);
  REQUIRE(memcasecmp("x\0002", "x\0001", 3) > 0);

  // Word-at-a-time comparisons must still order by the first differing
  // byte, at every alignment.
  for (int offset = 0; offset < 4; ++offset) {
    char a[20], b[20];
    memcpy(a + offset, "--------01111111", 17);
    memcpy(b + offset, "--------10000000", 17);
    REQUIRE(memcasecmp(a + offset, b + offset, 16) < 0);
  }
  return 0;
}
