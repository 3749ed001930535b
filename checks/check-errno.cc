// check-errno: the error numbers the library and its checks rely on, each
// with the value it has on this platform.
#include <errno.h>

// e<N> holds the constant whose value is N.
// The table packs several entries a line, in numeric order.
// clang-format off
#define ERRNO_NUMBERS(X)                                                                          \
  X(1, EPERM) X(2, ENOENT) X(3, ESRCH) X(4, EINTR) X(5, EIO) X(6, ENXIO) X(7, E2BIG)              \
  X(8, ENOEXEC) X(9, EBADF) X(10, ECHILD) X(11, EAGAIN) X(12, ENOMEM) X(13, EACCES)                \
  X(14, EFAULT) X(16, EBUSY) X(17, EEXIST) X(18, EXDEV) X(19, ENODEV) X(20, ENOTDIR)               \
  X(21, EISDIR) X(22, EINVAL) X(23, ENFILE) X(24, EMFILE) X(25, ENOTTY) X(26, ETXTBSY)             \
  X(27, EFBIG) X(28, ENOSPC) X(29, ESPIPE) X(30, EROFS) X(31, EMLINK) X(32, EPIPE) X(33, EDOM)     \
  X(34, ERANGE) X(35, EDEADLK) X(36, ENAMETOOLONG) X(37, ENOLCK) X(38, ENOSYS) X(39, ENOTEMPTY)    \
  X(40, ELOOP) X(42, ENOMSG) X(43, EIDRM) X(67, ENOLINK) X(71, EPROTO) X(72, EMULTIHOP)            \
  X(74, EBADMSG) X(75, EOVERFLOW) X(84, EILSEQ) X(88, ENOTSOCK) X(89, EDESTADDRREQ)               \
  X(90, EMSGSIZE) X(91, EPROTOTYPE) X(92, ENOPROTOOPT) X(93, EPROTONOSUPPORT) X(95, EOPNOTSUPP)   \
  X(97, EAFNOSUPPORT) X(98, EADDRINUSE) X(99, EADDRNOTAVAIL) X(100, ENETDOWN)                     \
  X(101, ENETUNREACH) X(102, ENETRESET) X(103, ECONNABORTED) X(104, ECONNRESET) X(105, ENOBUFS)   \
  X(106, EISCONN) X(107, ENOTCONN) X(110, ETIMEDOUT) X(111, ECONNREFUSED) X(113, EHOSTUNREACH)    \
  X(114, EALREADY) X(115, EINPROGRESS) X(116, ESTALE) X(122, EDQUOT) X(125, ECANCELED)            \
  X(130, EOWNERDEAD) X(131, ENOTRECOVERABLE)
// clang-format on

#define DEFINE_ERRNO(n, name)                                                                      \
  int e##n = name;                                                                                 \
  static_assert(name == n, #name " is not " #n " on this platform");
ERRNO_NUMBERS(DEFINE_ERRNO)

// The second names of the values 11 and 95: distinct objects, same number.
int e11a = EWOULDBLOCK;
int e95a = ENOTSUP;
static_assert(EWOULDBLOCK == 11, "EWOULDBLOCK is not 11 on this platform");
static_assert(ENOTSUP == 95, "ENOTSUP is not 95 on this platform");

#define COUNT_ERRNO(n, name) +1
static_assert(0 ERRNO_NUMBERS(COUNT_ERRNO) + 2 == 77, "77 error-number objects");

int main() {
  errno = EOVERFLOW;
  return 0;
}
