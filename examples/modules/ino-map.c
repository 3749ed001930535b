/* ino-map: a short example, compiled and run by make test. */
#include <portkit/ino-map.h>
#include <stdio.h>

int main(void) {
  ino_map *map = ino_map_alloc(1);
  if (map == NULL) return 1;
  size_t a = ino_map_insert(map, 912345); /* 1: the first new one */
  size_t b = ino_map_insert(map, 77);     /* 2 */
  size_t c = ino_map_insert(map, 912345); /* 1 again */
  ino_map_free(map);
  printf("%zu %zu %zu\n", a, b, c);
  return !(a == 1 && b == 2 && c == 1);
}
