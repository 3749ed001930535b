// check-signal-h: the signal header's signal count and the types it must
// provide.
#include <signal.h>
#include <sys/types.h>

int nsig = NSIG;

struct {
  size_t a;
  sig_atomic_t b;
  pid_t c;
  sigset_t d;
  uid_t e;
} s;

// NSIG is one more than the highest signal number, real-time ones included:
// 65 on most targets, 128 on MIPS, whose SIGRTMAX is 127.
static_assert(NSIG > SIGSYS, "NSIG is above every standard signal");
#ifdef __SIGRTMAX
static_assert(NSIG == __SIGRTMAX + 1, "NSIG counts the real-time signals too");
#endif
static_assert(sizeof s.a == sizeof(void *), "size_t is as wide as a pointer");
static_assert(sizeof s.b == 4 && sizeof s.c == 4 && sizeof s.e == 4,
              "sig_atomic_t, pid_t and uid_t are 4 bytes");
static_assert(sizeof s.d == 128, "sigset_t is 128 bytes");

int main() { return s.a + s.b + s.c + s.e; }
