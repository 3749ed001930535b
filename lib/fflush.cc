#include "fflush.h"

#include <stdio_ext.h>

#include "fseeko.h"
#include "internal/harness/stream-fields.h"

int rpl_fflush(FILE *stream) {
  if (stream == nullptr || __freading(stream) == 0) return fflush(stream);
  // glibc's fflush on an input stream that reads from the push-back area
  // would discard the main buffer's position along with it; a seek to the
  // current position drops the push-back area while keeping the position.
  if (portkit::stream::flags(stream) & portkit::stream::kInBackup)
    (void)rpl_fseeko(stream, 0, SEEK_CUR);
  return fflush(stream);
}
