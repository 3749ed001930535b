// Reads arbitrary contents from a memory stream with getndelim2, calling it
// until it fails, with fuzzed offsets, limits, starting buffers, delimiters
// and stdio buffer sizes, and checks every call against a model of its
// result: return value, bytes stored, bytes consumed, the terminating NUL.
#include <portkit/getndelim2.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

#define EXPECT(cond) ((cond) ? (void)0 : abort())

struct Params {
  bool null_buffer;
  int delim1, delim2;
  size_t offset, nmax, size0, stdio_buffer;
};

size_t take(const uint8_t *&data, size_t &size, size_t bytes) {
  size_t v = 0;
  for (; bytes > 0 && size > 0; --bytes, --size) v = v << 8 | *data++;
  return v;
}

int delimiter(uint8_t mode, uint8_t byte) { return mode % 4 == 0 ? EOF : byte; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t flags = static_cast<uint8_t>(take(data, size, 1));
  Params p;
  p.null_buffer = flags & 1;
  p.delim1 = delimiter(flags >> 1, static_cast<uint8_t>(take(data, size, 1)));
  p.delim2 = delimiter(flags >> 3, static_cast<uint8_t>(take(data, size, 1)));
  p.offset = take(data, size, 1) % 80;
  p.nmax = flags & 0x20 ? SIZE_MAX : take(data, size, 2) % 600;
  p.size0 = take(data, size, 2) % 600;
  p.stdio_buffer = flags & 0x40 ? 0 : 1 + take(data, size, 1) % 40;
  if (size == 0) return 0; // fmemopen wants at least one byte

  char *content = static_cast<char *>(malloc(size));
  memcpy(content, data, size);
  FILE *fp = fmemopen(content, size, "r");
  EXPECT(fp != nullptr);
  char stdio_buf[41];
  if (p.stdio_buffer != 0) setvbuf(fp, stdio_buf, _IOFBF, p.stdio_buffer);

  // The delimiters as getndelim2 sees them.
  int d1 = p.delim1, d2 = p.delim2;
  if (d1 == EOF)
    d1 = d2;
  else if (d2 == EOF)
    d2 = d1;

  char *line = nullptr;
  size_t line_size = p.size0;
  if (!p.null_buffer) {
    line = static_cast<char *>(malloc(p.size0 == 0 ? 1 : p.size0));
    memset(line, 'e', p.size0);
  }

  size_t pos = 0;
  for (int call = 0; call < 1000; ++call) {
    const size_t before = line == nullptr ? (p.nmax < 64 ? p.nmax : 64) : line_size;
    // The record: up to and including the first delimiter, or to the end.
    size_t len = size - pos;
    if (d1 != EOF) {
      for (size_t i = pos; i < size; ++i) {
        const int c = static_cast<unsigned char>(content[i]);
        if (c == d1 || c == d2) {
          len = i - pos + 1;
          break;
        }
      }
    }
    const bool no_room = before < p.offset || (before == p.offset && p.nmax <= before);
    const size_t limit = before > p.nmax ? before : p.nmax;
    const size_t cap = limit > p.offset ? limit - p.offset - 1 : 0;
    const size_t stored = no_room ? 0 : len < cap ? len : cap;

    const ssize_t r = getndelim2(&line, &line_size, p.offset, p.nmax, p.delim1, p.delim2, fp);
    EXPECT(line != nullptr || before == 0);
    EXPECT(r == (stored == 0 ? -1 : static_cast<ssize_t>(stored)));
    EXPECT(line_size >= before && line_size <= limit);
    if (stored > 0) {
      EXPECT(memcmp(line + p.offset, content + pos, stored) == 0);
      EXPECT(line[p.offset + stored] == '\0');
    }
    if (!no_room) pos += len;
    // What was consumed: the next byte is the one after the record.
    const int next = fgetc(fp);
    EXPECT(next == (pos < size ? static_cast<unsigned char>(content[pos]) : EOF));
    if (next == EOF) break;
    ungetc(next, fp);
    if (no_room) break;
  }
  EXPECT(!ferror(fp));
  fclose(fp);
  free(line);
  free(content);
  return 0;
}
