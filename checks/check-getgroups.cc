// check-getgroups: the count query, a too-small buffer, an exact and a
// larger one (never written past the count), a negative size; with an
// argument, prints the groups.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "check.h"

int main(int argc, char **) {
  errno = 0;
  const int count = getgroups(0, nullptr);
  if (count == -1 && errno == ENOSYS) return check::skip("skipping test: no support for groups\n");
  REQUIRE(count >= 0);

  gid_t *groups = static_cast<gid_t *>(malloc((count + 1) * sizeof *groups));
  REQUIRE(groups != nullptr);
  groups[count] = static_cast<gid_t>(-1); // the sentinel past the last group

  if (count > 1) {
    errno = 0;
    REQUIRE(getgroups(count - 1, groups) == -1);
    REQUIRE(errno == EINVAL);
  }
  REQUIRE(getgroups(count, groups) == count);
  REQUIRE(getgroups(count + 1, groups) == count);
  REQUIRE(groups[count] == static_cast<gid_t>(-1));

  errno = 0;
  // The header declares the size as the buffer's length, so GCC sees -1
  // elements of a null buffer; the call is wrong on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
  REQUIRE(getgroups(-1, nullptr) == -1);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  REQUIRE(errno == EINVAL);

  if (argc > 1)
    for (int i = 0; i < count; ++i) printf("%d\n", static_cast<int>(groups[i]));
  free(groups);
  return 0;
}
