// check-sys_select: the select header's time-out and descriptor-set types
// and the set macros.
#include <sys/select.h>

struct timeval a;
fd_set t2;

static_assert(sizeof a == 16, "struct timeval is 16 bytes");
static_assert(sizeof t2 == 128, "fd_set is 128 bytes");

int main() {
  fd_set fds;
  FD_ZERO(&fds);
  return 0;
}
