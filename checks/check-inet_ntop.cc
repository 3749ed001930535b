// check-inet_ntop: an IPv4 address of the greatest text length fills the
// 16-byte buffer exactly, terminating zero included.
#include <arpa/inet.h>
#include <string.h>
#include <sys/socket.h>

#include "check.h"

int main() {
  // Network order; every byte differs, so a swapped order would show.
  const unsigned char address[4] = {198, 251, 100, 254};
  constexpr char kExpected[] = "198.251.100.254";
  static_assert(sizeof kExpected == INET_ADDRSTRLEN, "the longest dotted quad");

  char text[16];
  memset(text, 'x', sizeof text);
  const char *result = inet_ntop(AF_INET, address, text, sizeof text);
  REQUIRE(result != nullptr);
  REQUIRE(memcmp(text, kExpected, sizeof kExpected) == 0);
  return 0;
}
