/*
 * Searches for either of two bytes; 'b' at offset 5 comes before 'k'.
 */
#include <portkit/memchr2.h>

int main(void) {
  static const char text[] = "portable kit";
  return memchr2(text, 'k', 'b', sizeof text - 1) == text + 5 ? 0 : 1;
}
