// Iterates over arbitrary bytes as a stream of NUL-terminated items and
// checks each item, the count and the end against a split of the input.
#include <portkit/argv-iter.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPECT(cond) ((cond) ? (void)0 : abort())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0; // fmemopen wants at least one byte
  char *content = static_cast<char *>(malloc(size));
  memcpy(content, data, size);
  FILE *fp = fmemopen(content, size, "r");
  EXPECT(fp != nullptr);
  argv_iter_record *ai = argv_iter_init_stream(fp);
  EXPECT(ai != nullptr);

  size_t pos = 0, items = 0;
  argv_iter_err err;
  while (pos < size) {
    const char *end = static_cast<const char *>(memchr(content + pos, '\0', size - pos));
    const size_t len = (end != nullptr ? static_cast<size_t>(end - content) : size) - pos;
    const char *item = argv_iter(ai, &err);
    EXPECT(item != nullptr && err == ARGV_ITER_OK);
    EXPECT(memcmp(item, content + pos, len) == 0 && item[len] == '\0');
    ++items;
    EXPECT(argv_iter_n_args(ai) == items);
    pos += len + (end != nullptr ? 1 : 0);
  }
  EXPECT(argv_iter(ai, &err) == nullptr && err == ARGV_ITER_EOF);
  EXPECT(argv_iter(ai, &err) == nullptr && err == ARGV_ITER_EOF);
  EXPECT(argv_iter_n_args(ai) == items);
  argv_iter_free(ai);
  fclose(fp);
  free(content);
  return 0;
}
