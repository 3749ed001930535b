// check-sys_socket: the socket header's shutdown constants, length and size
// types, and its scatter-gather message records.
#include <sys/socket.h>
#include <sys/types.h>

int a[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
socklen_t t1;
size_t t2;
ssize_t t3;
struct iovec io;
struct msghdr msg;

static_assert(SHUT_RD == 0 && SHUT_WR == 1 && SHUT_RDWR == 2, "shutdown constants are 0, 1, 2");
static_assert(sizeof t1 == 4, "socklen_t is 4 bytes");
static_assert(sizeof t2 == sizeof(void *) && sizeof t3 == sizeof(void *),
              "size_t and ssize_t are as wide as a pointer");

int main() {
  msg.msg_iov = &io;
  return msg.msg_iovlen + msg.msg_iov->iov_len + msg.msg_namelen;
}
