#include "argv-iter.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

struct argv_iter_record {
  FILE *fp;          // the item stream; null for an array source
  size_t item_count; // stream source: items returned so far
  char *item_buffer; // stream source: grown by getdelim
  size_t item_buffer_size;
  char **array_start; // array source; null for a stream source
  char **cursor;      // array source: the next element to return
};

namespace {

argv_iter_record *make(FILE *fp, char **array) {
  auto *ai = static_cast<argv_iter_record *>(malloc(sizeof(argv_iter_record)));
  if (ai == nullptr) return nullptr;
  *ai = argv_iter_record{fp, 0, nullptr, 0, array, array};
  return ai;
}

} // namespace

argv_iter_record *argv_iter_init_argv(char **argv) { return make(nullptr, argv); }

argv_iter_record *argv_iter_init_stream(FILE *stream) { return make(stream, nullptr); }

char *argv_iter(argv_iter_record *ai, argv_iter_err *err) {
  if (ai->fp != nullptr) {
    if (getdelim(&ai->item_buffer, &ai->item_buffer_size, '\0', ai->fp) < 0) {
      *err = feof(ai->fp) ? ARGV_ITER_EOF : ARGV_ITER_READ_ERROR;
      return nullptr;
    }
    *err = ARGV_ITER_OK;
    ++ai->item_count;
    return ai->item_buffer;
  }
  if (*ai->cursor == nullptr) {
    *err = ARGV_ITER_EOF;
    return nullptr;
  }
  *err = ARGV_ITER_OK;
  return *ai->cursor++;
}

size_t argv_iter_n_args(const argv_iter_record *ai) {
  return ai->fp != nullptr ? ai->item_count : static_cast<size_t>(ai->cursor - ai->array_start);
}

void argv_iter_free(argv_iter_record *ai) {
  if (ai == nullptr) return;
  free(ai->item_buffer);
  free(ai);
}
