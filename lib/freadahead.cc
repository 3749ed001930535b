/*
 * Sums the bytes readable now and those set aside during push-back.
 */
#include "freadahead.h"

#include "internal/harness/stream-fields.h"

size_t freadahead(FILE *stream) {
  namespace s = portkit::stream;
  if (s::output_pending(stream)) return 0;
  return s::read_pending(stream) + s::saved_pending(stream);
}
