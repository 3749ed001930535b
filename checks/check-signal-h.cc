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

static_assert(NSIG == 65, "NSIG is 65");
static_assert(sizeof s.a == 8, "size_t is 8 bytes");
static_assert(sizeof s.b == 4 && sizeof s.c == 4 && sizeof s.e == 4,
              "sig_atomic_t, pid_t and uid_t are 4 bytes");
static_assert(sizeof s.d == 128, "sigset_t is 128 bytes");

int main() { return s.a + s.b + s.c + s.e; }
