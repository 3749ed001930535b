// check-file-has-acl FILE: prints "yes" when FILE (followed if a symbolic
// link) has a non-trivial access control list, "no" when it has none.
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <portkit/file-has-acl.h>

#include "check.h"

int main(int argc, char **argv) {
  REQUIRE(argc == 2);
  const char *file = argv[1];

  struct stat status;
  if (stat(file, &status) < 0) {
    fprintf(stderr, "could not access file \"%s\"\n", file);
    return 1;
  }

  // A query stuck on a hung network file system ends the program by the
  // signal rather than holding up the run.
  signal(SIGALRM, SIG_DFL);
  alarm(5);

  const int ret = file_has_acl(file, &status);
  if (ret < 0) {
    fprintf(stderr, "could not access the ACL of file \"%s\"\n", file);
    return 1;
  }
  puts(ret ? "yes" : "no");
  return 0;
}
