// check-ino-map: a known inode number keeps its number; new ones get
// consecutive numbers from the start value.
#include <portkit/ino-map.h>

#include "check.h"

int main() {
  ino_map *map = ino_map_alloc(123);
  REQUIRE(map != nullptr);

  REQUIRE(ino_map_insert(map, 42) == 123);
  REQUIRE(ino_map_insert(map, 42) == 123);
  REQUIRE(ino_map_insert(map, 398) == 124);
  REQUIRE(ino_map_insert(map, 398) == 124);
  REQUIRE(ino_map_insert(map, 0) == 125);
  REQUIRE(ino_map_insert(map, 0) == 125);

  for (ino_t i = 10000; i < 10100; ++i) REQUIRE(ino_map_insert(map, i) == i - 9874);

  ino_map_free(map);
  return 0;
}
