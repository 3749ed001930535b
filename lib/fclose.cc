/*
 * Flushes through rpl_fflush before closing, while the descriptor can still be repositioned.
 */
#include "fclose.h"

#include <errno.h>
#include <stdio_ext.h>
#include <unistd.h>

#include "fflush.h"

int rpl_fclose(FILE *stream) {
  const int fd = fileno(stream);
  if (fd < 0) return fclose(stream); // memory streams have no descriptor
  if (__freading(stream) != 0 && lseek(fd, 0, SEEK_CUR) == -1) return fclose(stream);
  if (rpl_fflush(stream) == 0) return fclose(stream);

  // Saved because fclose, which must still run to free the stream, may overwrite errno.
  const int flush_errno = errno;
  const int result = fclose(stream);
  if (flush_errno != 0) {
    errno = flush_errno;
    return EOF;
  }
  return result;
}
