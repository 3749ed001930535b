/*
 * Maps inode numbers to consecutive values from 7; a repeated number keeps its value.
 */
#include <portkit/ino-map.h>

int main(void) {
  ino_map *map = ino_map_alloc(7);
  if (map == NULL) return 1;
  int ok = ino_map_insert(map, 100) == 7 && ino_map_insert(map, 200) == 8 &&
           ino_map_insert(map, 100) == 7;
  ino_map_free(map);
  return ok ? 0 : 1;
}
