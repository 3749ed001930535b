// check-sys_uio: the scatter-gather header's size types and its record.
#include <sys/types.h>
#include <sys/uio.h>

size_t a;
ssize_t b;
struct iovec c;

static_assert(sizeof a == sizeof(void *) && sizeof b == sizeof(void *),
              "size_t and ssize_t are as wide as a pointer");

int main() { return a + b + (c.iov_base != nullptr ? 1 : 0) + c.iov_len; }
