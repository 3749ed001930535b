// check-uname: every field uname fills is terminated within its 65 bytes;
// with an argument, prints them.
#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>

#include "check.h"

// Six fields of 65 bytes, the domain name last: a wider or narrower record
// means the header is not the one this check was written for.
static_assert(sizeof(utsname::sysname) == 65 && sizeof(utsname::nodename) == 65 &&
                  sizeof(utsname::release) == 65 && sizeof(utsname::version) == 65 &&
                  sizeof(utsname::machine) == 65 && sizeof(utsname::domainname) == 65,
              "struct utsname fields are not 65 bytes each");
static_assert(sizeof(struct utsname) == 390, "struct utsname is not 390 bytes");

int main(int argc, char **) {
  struct utsname name;
  // Bytes the call leaves alone stay '?', so an unterminated field shows.
  memset(&name, '?', sizeof name);
  REQUIRE(uname(&name) >= 0);

  REQUIRE(memchr(name.sysname, '\0', sizeof name.sysname) != nullptr);
  REQUIRE(memchr(name.nodename, '\0', sizeof name.nodename) != nullptr);
  REQUIRE(memchr(name.release, '\0', sizeof name.release) != nullptr);
  REQUIRE(memchr(name.version, '\0', sizeof name.version) != nullptr);
  REQUIRE(memchr(name.machine, '\0', sizeof name.machine) != nullptr);

  if (argc > 1) {
    printf("uname -n = nodename       = %s\n", name.nodename);
    printf("uname -s = sysname        = %s\n", name.sysname);
    printf("uname -r = release        = %s\n", name.release);
    printf("uname -v = version        = %s\n", name.version);
    printf("uname -m = machine or cpu = %s\n", name.machine);
  }
  return 0;
}
