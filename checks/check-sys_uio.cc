// check-sys_uio: the scatter-gather header's size types and its record.
#include <sys/types.h>
#include <sys/uio.h>

size_t a;
ssize_t b;
struct iovec c;

static_assert(sizeof a == 8 && sizeof b == 8, "size_t and ssize_t are 8 bytes");

int main() { return a + b + (c.iov_base != nullptr ? 1 : 0) + c.iov_len; }
