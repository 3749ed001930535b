// fopen_safer, freopen_safer and opendir_safer: streams stay off closed
// standard descriptors, nothing leaks, and errno survives every failure
// path. open (for "/dev/null"), fdopen, fclose, fdopendir and dup2 are
// replaced in this binary so that failures can be injected and probes
// counted; they pass through to the C library otherwise.
#include <portkit/fopen-safer.h>
#include <portkit/freopen-safer.h>
#include <portkit/opendir-safer.h>

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fd-safer-child.h"

namespace {

// Replaces five C library calls and checks the safer openers through them. A test sets a field
// here just before the call it examines, and the replacement fails with that errno or forwards to
// the library; dup2_calls and fdopendir_flags go the other way, written by the replacements and
// read by the tests. The usual child body closes descriptors, takes a snapshot with open_fds,
// makes the call and compares. The snapshot must follow the closes, or it would not describe the
// state the call starts from. The loops rely on one child's closes and settings not reaching the
// next.
struct {
  int open_errno = 0;          // open fails with it
  bool open_elsewhere = false; // open returns a descriptor other than the lowest
  int fdopen_errno = 0;
  int fclose_errno = 0; // fclose closes, then fails with it
  int fdopendir_errno = 0;
  int fdopendir_flags = -1; // descriptor flags fdopendir was handed
  int dup2_calls = 0;
} wrap;

// RTLD_NEXT looks past this binary for the symbol. An ordinary lookup would find the replacement
// itself, which would then call itself without end.
template <class F> F next(const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

extern "C" int open(const char *file, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const int mode = va_arg(ap, int);
  va_end(ap);
  if (wrap.open_errno != 0) {
    errno = wrap.open_errno;
    return -1;
  }
  static const auto real = next<int (*)(const char *, int, ...)>("open");
  const int fd = real(file, flags, mode);
  if (fd < 0 || !wrap.open_elsewhere) return fd;
  // F_DUPFD takes the lowest free number from 50 up. With 0 closed, the real open returns 0, the
  // copy lands on 50 if that is free, and 0 is closed again: the caller gets a valid descriptor,
  // but not the number it needed.
  const int moved = fcntl(fd, F_DUPFD, 50);
  close(fd);
  return moved;
}

extern "C" FILE *fdopen(int fd, const char *mode) {
  if (wrap.fdopen_errno != 0) {
    errno = wrap.fdopen_errno;
    return nullptr;
  }
  static const auto real = next<FILE *(*)(int, const char *)>("fdopen");
  return real(fd, mode);
}

extern "C" int fclose(FILE *stream) {
  static const auto real = next<int (*)(FILE *)>("fclose");
  // The real close comes first, so an injected failure still leaves the stream gone and its
  // descriptor released. The caller must not close it again. A genuine failure keeps its own
  // errno.
  const int result = real(stream);
  if (result == 0 && wrap.fclose_errno != 0) {
    errno = wrap.fclose_errno;
    return EOF;
  }
  return result;
}

extern "C" DIR *fdopendir(int fd) {
  // Read before either outcome, so the flags are known even when the failure is injected. The
  // initial -1 lets a test tell that no call was made.
  wrap.fdopendir_flags = fcntl(fd, F_GETFD);
  if (wrap.fdopendir_errno != 0) {
    errno = wrap.fdopendir_errno;
    return nullptr;
  }
  static const auto real = next<DIR *(*)(int)>("fdopendir");
  return real(fd);
}

extern "C" int dup2(int from, int to) {
  ++wrap.dup2_calls;
  static const auto real = next<int (*)(int, int)>("dup2");
  return real(from, to);
}

namespace {

using fd_child::has_cloexec;
using fd_child::is_open;
using fd_child::open_fds;

// A scratch file holding "content", removed at the end of the test.
class ScratchFile {
public:
  ScratchFile() {
    char tmpl[] = "/tmp/portkit-fopen-safer-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so path_ can be set only afterwards.
    // The checks are EXPECT because gtest's ASSERT macros return and cannot be used in a
    // constructor.
    const int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, "content", 7), 7);
    close(fd);
    path_ = tmpl;
  }
  ~ScratchFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }

private:
  std::string path_;
};

bool reads_content(FILE *fp) {
  char text[16] = {};
  // The file has no newline, so fgets stops at its end with all 7 bytes. An exact match therefore
  // also shows that the stream stood at offset 0.
  return fgets(text, sizeof text, fp) != nullptr && strcmp(text, "content") == 0;
}

// The set is passed by value, so the caller's snapshot stays as it was. Comparing with the result
// allows one extra descriptor, the stream's own, and exposes a leftover original.
fd_child::fd_set_t plus(fd_child::fd_set_t set, int fd) {
  set.set(static_cast<size_t>(fd));
  return set;
}

void close_std() {
  // Each close has to succeed, so all three must still be open on entry; a child that has already
  // closed one cannot call this.
  for (int n = 0; n <= 2; ++n) CHILD_REQUIRE(close(n) == 0);
}

bool std_closed() { return !is_open(0) && !is_open(1) && !is_open(2); }

TEST(FopenSafer, AllOpenGivesFopensOwnStream) {
  ScratchFile file;
  EXPECT_CHILD([&] {
    const auto before = open_fds();
    FILE *fp = fopen_safer(file.path(), "r");
    CHILD_REQUIRE(fp != nullptr);
    CHILD_REQUIRE(fileno(fp) > 2);
    CHILD_REQUIRE(open_fds() == plus(before, fileno(fp)));
    CHILD_REQUIRE(reads_content(fp));
  });
}

TEST(FopenSafer, MovesOffAClosedStandardDescriptor) {
  for (const char *mode : {"r", "re", "a", "ae"}) {
    for (int closed = 0; closed <= 2; ++closed) {
      // A new file for each round, because the append modes change it: a shared one would read
      // "content++" after the second append.
      ScratchFile file;
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(closed));
      EXPECT_CHILD([&] {
        // With the other two still open, this number is the lowest free one, so a plain open is
        // bound to land on it.
        CHILD_REQUIRE(close(closed) == 0);
        const auto before = open_fds();
        FILE *fp = fopen_safer(file.path(), mode);
        CHILD_REQUIRE(fp != nullptr);
        CHILD_REQUIRE(fileno(fp) > 2);
        CHILD_REQUIRE(!is_open(closed));
        CHILD_REQUIRE(open_fds() == plus(before, fileno(fp)));
        CHILD_REQUIRE(has_cloexec(fileno(fp)) == (strchr(mode, 'e') != nullptr));
        if (mode[0] == 'r') {
          CHILD_REQUIRE(reads_content(fp));
        } else {
          CHILD_REQUIRE(fputs("+", fp) >= 0);
          // The "+" may sit in the stream's buffer until this close, so the file is read back only
          // afterwards. "content+" then shows that the old bytes were neither truncated nor
          // overwritten.
          CHILD_REQUIRE(fclose(fp) == 0);
          FILE *check = fopen(file.path(), "r");
          char text[16] = {};
          CHILD_REQUIRE(fgets(text, sizeof text, check) != nullptr);
          CHILD_REQUIRE(strcmp(text, "content+") == 0);
        }
      });
    }
  }
}

// Every way of failing once the stream has landed on 0: NULL with the
// failing step's errno, nothing left open, 0 closed again.
TEST(FopenSafer, FailuresLeaveNothingOpen) {
  ScratchFile file;
  enum class way { duplicate, close_first, reopen };
  for (const way w : {way::duplicate, way::close_first, way::reopen}) {
    SCOPED_TRACE(static_cast<int>(w));
    EXPECT_CHILD([&] {
      CHILD_REQUIRE(close(0) == 0);
      int expected_errno = 0;
      switch (w) {
      case way::duplicate:
        CHILD_REQUIRE(fd_child::no_free_above_2());
        // F_DUPFD gives EINVAL when its lower bound is not below the descriptor limit, but EMFILE
        // when the numbers under the limit are used up.
        expected_errno = EINVAL;
        break;
      case way::close_first: wrap.fclose_errno = expected_errno = EIO; break;
      case way::reopen: wrap.fdopen_errno = expected_errno = ENOMEM; break;
      }
      const auto before = open_fds();
      errno = 0;
      CHILD_REQUIRE(fopen_safer(file.path(), "r") == nullptr);
      CHILD_REQUIRE(errno == expected_errno);
      // When the close or the reopening fails, the duplicate already exists and no stream owns it,
      // so it has to be closed without disturbing the errno checked above.
      CHILD_REQUIRE(open_fds() == before);
    });
  }
  errno = 0;
  EXPECT_EQ(fopen_safer("/nonexistent/portkit", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST(FreopenSafer, StandardStreamsKeepTheirDescriptors) {
  EXPECT_CHILD([] {
    // Standard input is below everything: nothing to probe.
    CHILD_REQUIRE(freopen_safer("/dev/null", "r", stdin) == stdin);
    CHILD_REQUIRE(fileno(stdin) == 0);
    CHILD_REQUIRE(wrap.dup2_calls == 0);

    CHILD_REQUIRE(close(0) == 0);
    CHILD_REQUIRE(freopen_safer("/dev/null", "w", stdout) == stdout);
    CHILD_REQUIRE(fileno(stdout) == 1);
    CHILD_REQUIRE(wrap.dup2_calls == 1);
    CHILD_REQUIRE(!is_open(0));

    CHILD_REQUIRE(close(1) == 0);
    CHILD_REQUIRE(freopen_safer("/dev/null", "w", stderr) == stderr);
    CHILD_REQUIRE(fileno(stderr) == 2);
    // The count is a running total: none for stdin, one for stdout (0 lies below it) and two for
    // stderr (0 and 1), which makes 3.
    CHILD_REQUIRE(wrap.dup2_calls == 3);
    CHILD_REQUIRE(!is_open(0) && !is_open(1));
  });
}

TEST(FreopenSafer, HighStreamStaysHighWithAllClosed) {
  ScratchFile file;
  EXPECT_CHILD([&] {
    // Opened while 0 to 2 are still in use, so it gets a higher number. After close_std the lowest
    // free number is 0, where an unprotected reopening could land.
    FILE *fp = fopen("/dev/null", "r");
    CHILD_REQUIRE(fp != nullptr && fileno(fp) > 2);
    close_std();
    const auto before = open_fds();
    CHILD_REQUIRE(freopen_safer(file.path(), "r", fp) == fp);
    CHILD_REQUIRE(fileno(fp) > 2);
    CHILD_REQUIRE(std_closed());
    // Only the count is compared, since the reopened stream may have another number as long as it
    // is above 2.
    CHILD_REQUIRE(open_fds().count() == before.count());
    CHILD_REQUIRE(reads_content(fp));
  });
}

// "/dev/null" cannot be put on a closed descriptor: freopen is not tried,
// the stream is as it was, and nothing stays open.
TEST(FreopenSafer, ProtectionFailureLeavesTheStreamAlone) {
  ScratchFile file;
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere);
    EXPECT_CHILD([&] {
      FILE *fp = fopen(file.path(), "r");
      CHILD_REQUIRE(fp != nullptr);
      const int fd = fileno(fp);
      close_std();
      const auto before = open_fds();
      if (elsewhere)
        wrap.open_elsewhere = true;
      else
        wrap.open_errno = EACCES;
      errno = 0;
      CHILD_REQUIRE(freopen_safer("/dev/null", "w", fp) == nullptr);
      // In the elsewhere case open itself succeeds, so the errno has to come from noticing the
      // wrong number. The stray descriptor must be closed too, or the comparison below finds it.
      CHILD_REQUIRE(errno == (elsewhere ? EBADF : EACCES));
      wrap.open_elsewhere = false;
      wrap.open_errno = 0;
      CHILD_REQUIRE(open_fds() == before);
      CHILD_REQUIRE(fileno(fp) == fd);
      // Still readable from the first byte, although the call asked for "/dev/null" in write mode.
      CHILD_REQUIRE(reads_content(fp));
    });
  }
}

TEST(FreopenSafer, FreopenFailureClosesTheProtection) {
  EXPECT_CHILD([] {
    FILE *fp = fopen("/dev/null", "r");
    CHILD_REQUIRE(fp != nullptr);
    close_std();
    errno = 0;
    CHILD_REQUIRE(freopen_safer("/nonexistent/portkit", "r", fp) == nullptr);
    CHILD_REQUIRE(errno == ENOENT);
    // Only the standard descriptors are checked, and fp is not touched again: freopen closes the
    // original stream even when it cannot open the new file.
    CHILD_REQUIRE(std_closed());
  });
}

TEST(OpendirSafer, AllOpen) {
  EXPECT_CHILD([] {
    const auto before = open_fds();
    DIR *dp = opendir_safer("/");
    CHILD_REQUIRE(dp != nullptr);
    CHILD_REQUIRE(dirfd(dp) > 2);
    CHILD_REQUIRE(open_fds() == plus(before, dirfd(dp)));
    CHILD_REQUIRE(closedir(dp) == 0);
    CHILD_REQUIRE(open_fds() == before);
  });
}

TEST(OpendirSafer, StandardDescriptorsClosed) {
  EXPECT_CHILD([] {
    close_std();
    const auto before = open_fds();
    DIR *dp = opendir_safer("/");
    CHILD_REQUIRE(dp != nullptr);
    CHILD_REQUIRE(dirfd(dp) > 2);
    // The duplicate is close-on-exec from the start, as opendir's own
    // descriptor was (the C library's fdopendir would set the flag too, but
    // only later).
    CHILD_REQUIRE(wrap.fdopendir_flags >= 0 && (wrap.fdopendir_flags & FD_CLOEXEC) != 0);
    CHILD_REQUIRE(has_cloexec(dirfd(dp)));
    CHILD_REQUIRE(std_closed());
    CHILD_REQUIRE(open_fds() == plus(before, dirfd(dp)));
    bool dot = false;
    // Finding "." shows that the stream on the moved descriptor really lists the directory.
    for (dirent *e; (e = readdir(dp)) != nullptr;) dot |= strcmp(e->d_name, ".") == 0;
    CHILD_REQUIRE(dot);
    CHILD_REQUIRE(closedir(dp) == 0);
    CHILD_REQUIRE(open_fds() == before);
  });
}

TEST(OpendirSafer, FailuresLeaveNothingOpen) {
  for (const bool at_fdopendir : {false, true}) {
    SCOPED_TRACE(at_fdopendir);
    EXPECT_CHILD([&] {
      close_std();
      if (at_fdopendir)
        wrap.fdopendir_errno = ENOMEM;
      else
        CHILD_REQUIRE(fd_child::no_free_above_2());
      const auto before = open_fds();
      errno = 0;
      CHILD_REQUIRE(opendir_safer("/") == nullptr);
      CHILD_REQUIRE(errno == (at_fdopendir ? ENOMEM : EINVAL));
      CHILD_REQUIRE(open_fds() == before);
    });
  }
  errno = 0;
  EXPECT_EQ(opendir_safer("/nonexistent/portkit"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

} // namespace
