/** @file
   argv-iter: one way to walk arguments given as an array of strings or as
   a stream of NUL-terminated items.

   An iterator, struct argv_iter_record, is opaque. It owns only its item
   buffer: never the array, its strings or the stream.

   Thread safety: an iterator, and the stream it reads, are used by one
   thread at a time; separate iterators are independent. */
#ifndef PORTKIT_ARGV_ITER_H
#define PORTKIT_ARGV_ITER_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Status codes written by argv_iter. */
enum argv_iter_err {
  ARGV_ITER_OK = 1,        /**< an item is returned */
  ARGV_ITER_EOF = 2,       /**< no more items */
  ARGV_ITER_READ_ERROR = 4 /**< reading the stream failed (errno says why) */
};

/* The iterator, opaque (described in the file comment, as a type declared
   and never defined has no page of its own). */
struct argv_iter_record;

/** Creates an iterator over the null-terminated array ARGV (not copied: it must outlive the
   iterator).
   @return the iterator, or null on failure.
   @frees the caller frees the iterator with argv_iter_free; ARGV stays the caller's.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
struct argv_iter_record *argv_iter_init_argv(char **argv);

/** Creates an iterator over the NUL-terminated items of STREAM, read as they are asked for
   (only the current one is held in memory).
   @return the iterator, or null on failure.
   @frees the caller frees the iterator with argv_iter_free; the stream stays the caller's.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
struct argv_iter_record *argv_iter_init_stream(FILE *stream);

/** Fetches the next item and stores ARGV_ITER_OK in *ERR. For an array the item is the array's
   own element; for a stream it is the bytes up to the next NUL, or up to end of file for a
   last item without one.
   @return the item; at the end null with ARGV_ITER_EOF in *ERR, again on every later call;
   when reading fails (a read error, or no memory for the item) null with ARGV_ITER_READ_ERROR.
   @frees a stream's item is the iterator's buffer, valid until the next call or
   argv_iter_free; an array's is the caller's.
   @errno with ARGV_ITER_READ_ERROR, the read's or ENOMEM.
   @threads MT-Safe race:iter. Safe on distinct iterators; an iterator is used by one thread at a
   time. */
char *argv_iter(struct argv_iter_record *ai, enum argv_iter_err *err);

/** Counts the items returned so far.
   @return the count.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:iter. Safe on distinct iterators; an iterator is used by one thread at a
   time. */
size_t argv_iter_n_args(const struct argv_iter_record *ai);

/** Frees the iterator and its item buffer; the stream stays open.
   @par Returns
   nothing.
   @frees frees AI and its buffer; never the array, its strings or the stream.
   @errno untouched.
   @threads MT-Safe race:iter. Safe on distinct iterators; an iterator is used by one thread at a
   time. */
void argv_iter_free(struct argv_iter_record *ai);

PORTKIT_END_DECLS

#endif
