// check-errno: the error numbers the library and its checks rely on, each
// with the value it has on this platform.
#include <errno.h>

// e<N> holds the constant whose value is N here: the name is made from the
// constant's expansion, so each target's own header decides it (MIPS numbers
// most of them differently from x86), and two constants of one value would
// define one object twice and stop the build.
#define PASTE_(a, b) a##b
#define PASTE(a, b) PASTE_(a, b)

// The table packs several entries a line, in the order of their x86 values.
// clang-format off
#define ERRNO_NAMES(X)                                                                            \
  X(EPERM) X(ENOENT) X(ESRCH) X(EINTR) X(EIO) X(ENXIO) X(E2BIG) X(ENOEXEC) X(EBADF) X(ECHILD)    \
  X(EAGAIN) X(ENOMEM) X(EACCES) X(EFAULT) X(EBUSY) X(EEXIST) X(EXDEV) X(ENODEV) X(ENOTDIR)       \
  X(EISDIR) X(EINVAL) X(ENFILE) X(EMFILE) X(ENOTTY) X(ETXTBSY) X(EFBIG) X(ENOSPC) X(ESPIPE)      \
  X(EROFS) X(EMLINK) X(EPIPE) X(EDOM) X(ERANGE) X(EDEADLK) X(ENAMETOOLONG) X(ENOLCK) X(ENOSYS)   \
  X(ENOTEMPTY) X(ELOOP) X(ENOMSG) X(EIDRM) X(ENOLINK) X(EPROTO) X(EMULTIHOP) X(EBADMSG)          \
  X(EOVERFLOW) X(EILSEQ) X(ENOTSOCK) X(EDESTADDRREQ) X(EMSGSIZE) X(EPROTOTYPE) X(ENOPROTOOPT)    \
  X(EPROTONOSUPPORT) X(EOPNOTSUPP) X(EAFNOSUPPORT) X(EADDRINUSE) X(EADDRNOTAVAIL) X(ENETDOWN)    \
  X(ENETUNREACH) X(ENETRESET) X(ECONNABORTED) X(ECONNRESET) X(ENOBUFS) X(EISCONN) X(ENOTCONN)    \
  X(ETIMEDOUT) X(ECONNREFUSED) X(EHOSTUNREACH) X(EALREADY) X(EINPROGRESS) X(ESTALE) X(EDQUOT)    \
  X(ECANCELED) X(EOWNERDEAD) X(ENOTRECOVERABLE)
// clang-format on

#define DEFINE_ERRNO(name)                                                                         \
  int PASTE(e, name) = name;                                                                       \
  static_assert(name > 0, #name " is a positive number");
ERRNO_NAMES(DEFINE_ERRNO)

// The second names of the values of EAGAIN and EOPNOTSUPP (11 and 95 on
// x86): distinct objects, e<N>a, of the same number.
int PASTE(PASTE(e, EWOULDBLOCK), a) = EWOULDBLOCK;
int PASTE(PASTE(e, ENOTSUP), a) = ENOTSUP;
static_assert(EWOULDBLOCK == EAGAIN, "EWOULDBLOCK is EAGAIN's value");
static_assert(ENOTSUP == EOPNOTSUPP, "ENOTSUP is EOPNOTSUPP's value");

#define COUNT_ERRNO(name) +1
static_assert(0 ERRNO_NAMES(COUNT_ERRNO) + 2 == 77, "77 error-number objects");

int main() {
  errno = EOVERFLOW;
  return 0;
}
