#include "fseeko.h"

#include <unistd.h>

#include "internal/harness/stream-fields.h"

int rpl_fseeko(FILE *stream, off_t offset, int whence) {
  namespace s = portkit::stream;
  const bool empty = s::read_ptr(stream) == s::read_end(stream) &&
                     s::write_ptr(stream) == s::write_base(stream) &&
                     s::save_base(stream) == nullptr;
  // A stream with no descriptor (a memory stream) has nothing to lseek:
  // only the C library can position it.
  const int fd = empty ? fileno(stream) : -1;
  if (fd < 0) return fseeko(stream, offset, whence);

  const off_t pos = lseek(fd, offset, whence);
  if (pos == -1) return -1;
  s::clear_flag_bits(stream, s::kEofSeen);
  s::set_cached_offset(stream, pos);
  return 0;
}
