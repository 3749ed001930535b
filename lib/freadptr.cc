/*
 * Exposes the current read area in place; unlike freadahead, it omits input set aside during
 * push-back.
 */
#include "freadptr.h"

#include "internal/harness/stream-fields.h"

const char *freadptr(FILE *stream, size_t *sizep) {
  namespace s = portkit::stream;
  if (s::output_pending(stream)) return nullptr;
  const size_t n = s::read_pending(stream);
  if (n == 0) return nullptr;
  *sizep = n;
  return s::read_ptr(stream);
}
