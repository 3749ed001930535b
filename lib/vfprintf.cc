#include "vfprintf.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include "fseterr.h"
#include "vasnprintf.h"

#include "internal/errno-saver.h"

int rpl_vfprintf(FILE *fp, const char *format, va_list ap) {
  char buf[2000];
  size_t length = sizeof buf;
  char *output = vasnprintf(buf, &length, format, ap);
  if (output == nullptr) {
    fseterr(fp);
    return -1;
  }
  const size_t written = fwrite(output, 1, length, fp);
  if (output != buf) {
    const portkit::errno_saver keep; // the write's errno is the one to report
    free(output);
  }
  if (written < length) return -1; // the stream has flagged its own error
  if (length > INT_MAX) {
    errno = EOVERFLOW;
    fseterr(fp);
    return -1;
  }
  return static_cast<int>(length);
}
