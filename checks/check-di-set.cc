// check-di-set: (device, inode) membership, with inode number 0 and the
// all-bits-set inode number as ordinary members, and a device whose inode
// table grows while 3000 members are added.
#include <portkit/di-set.h>

#include "check.h"

int main() {
  di_set *set = di_set_alloc();
  REQUIRE(set != nullptr);

  REQUIRE(di_set_lookup(set, 2, 5) == 0);
  REQUIRE(di_set_insert(set, 2, 5) == 1);
  REQUIRE(di_set_insert(set, 2, 5) == 0);
  REQUIRE(di_set_insert(set, 3, 5) == 1);
  REQUIRE(di_set_insert(set, 2, 8) == 1);
  REQUIRE(di_set_lookup(set, 2, 5) == 1);

  const ino_t all_bits = static_cast<ino_t>(-1);
  REQUIRE(di_set_insert(set, 5, all_bits) == 1);
  REQUIRE(di_set_insert(set, 5, all_bits) == 0);

  for (ino_t i = 0; i < 3000; ++i) REQUIRE(di_set_insert(set, 9, i) == 1);
  for (ino_t i = 0; i < 3000; ++i) REQUIRE(di_set_insert(set, 9, i) == 0);

  di_set_free(set);
  return 0;
}
