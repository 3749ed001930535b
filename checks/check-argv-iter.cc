// check-argv-iter: iterating over arrays of 0 to 3 strings, directly and
// written as NUL-terminated items to a temporary file.
#include <stdio.h>
#include <string.h>

#include <portkit/argv-iter.h>
#include <portkit/fclose.h>
#include <portkit/fflush.h>

#include "check.h"

namespace {

// Runs every list through the iterator from memory, then again from a temporary file, with one
// shared loop checking items, end and count.
char one[] = "1";
char two[] = "2";
char three[] = "3";
char *empty[] = {nullptr};
char *ones[] = {one, nullptr};
char *twos[] = {one, two, nullptr};
char *threes[] = {one, two, three, nullptr};
// Index i must hold exactly i strings, because main uses the index as the expected item count.
char **const arrays[] = {empty, ones, twos, threes};

} // namespace

int main() {
  for (int use_stream = 0; use_stream < 2; ++use_stream) {
    for (size_t i = 0; i < 4; ++i) {
      char **array = arrays[i];
      FILE *fp = nullptr;
      argv_iter_record *ai;
      if (use_stream) {
        fp = tmpfile();
        REQUIRE(fp != nullptr);
        for (size_t j = 0; j < i; ++j) REQUIRE(fwrite(array[j], strlen(array[j]) + 1, 1, fp) == 1);
        REQUIRE(rpl_fflush(fp) == 0);
        rewind(fp);
        ai = argv_iter_init_stream(fp);
      } else {
        ai = argv_iter_init_argv(array);
      }
      REQUIRE(ai != nullptr);

      for (size_t j = 0;; ++j) {
        argv_iter_err err;
        char *s = argv_iter(ai, &err);
        // The end must come on call i and not before; for the empty list that is the very first
        // call.
        REQUIRE((err == ARGV_ITER_EOF) == (j == i));
        REQUIRE((err == ARGV_ITER_OK) == (s != nullptr));
        REQUIRE(err == ARGV_ITER_OK || err == ARGV_ITER_EOF);
        if (err == ARGV_ITER_EOF) break;
        // Array mode must hand back the caller's own pointer; from a stream only the text can
        // match.
        if (use_stream)
          REQUIRE(strcmp(s, array[j]) == 0);
        else
          REQUIRE(s == array[j]);
      }
      REQUIRE(argv_iter_n_args(ai) == i);
      argv_iter_free(ai);
      // Closing succeeds here only if argv_iter_free left the stream open.
      if (use_stream) REQUIRE(rpl_fclose(fp) == 0);
    }
  }
  return 0;
}
