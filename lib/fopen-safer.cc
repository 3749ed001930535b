/*
 * Opens a file and, when it lands on a standard descriptor, rebuilds the stream on a duplicate
 * taken before the original is closed.
 */
#include "fopen-safer.h"

#include <unistd.h>

#include "internal/interface/errno-saver.h"
#include "fclose.h"
#include "internal/safe-fd/safe-fd.h"

using portkit::errno_saver;

FILE *fopen_safer(const char *file, const char *mode) {
  FILE *fp = fopen(file, mode);
  if (fp == nullptr) return nullptr;

  // A stream without a descriptor (-1) is left alone as well.
  const int fd = fileno(fp);
  if (!portkit::safe_fd::is_std_fd(fd)) return fp;

  const int moved = portkit::safe_fd::dup_safer_like(fd);
  if (moved < 0) {
    errno_saver keep;
    rpl_fclose(fp);
    return nullptr;
  }
  if (rpl_fclose(fp) != 0) {
    errno_saver keep;
    close(moved);
    return nullptr;
  }
  // fdopen never truncates, so a "w" mode relies on the fopen above having emptied the file.
  FILE *result = fdopen(moved, mode);
  if (result == nullptr) {
    errno_saver keep;
    close(moved);
  }
  return result;
}
