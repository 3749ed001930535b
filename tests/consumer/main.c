/* An outside program built against an installed portkit. */
#include <portkit/progname.h>
#include <portkit/rand-isaac.h>
#include <portkit/version.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  static isaac_state s;
  uint64_t r[ISAAC_WORDS];
  (void)argc;
  set_program_name(argv[0]);
  isaac_seed(&s);
  isaac_refill(&s, r);
  printf("%s: portkit %s, %016llx\n", program_name, portkit_version(), (unsigned long long)r[0]);
  if (strcmp(portkit_version(), PORTKIT_VERSION) != 0) return 1;
  return r[0] == UINT64_C(0x48CBFF086DDF285A) ? 0 : 1;
}
