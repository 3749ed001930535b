/** @file
   ino-map: small, dense numbers for arbitrary inode numbers.

   The first distinct inode number offered gets the start value chosen at
   creation, the next distinct one that value plus 1, and so on; an inode
   number seen before gets the number it got the first time. Built on the
   hash table of <portkit/hash.h>. Not thread-safe. */
#ifndef PORTKIT_INO_MAP_H
#define PORTKIT_INO_MAP_H

#include "attributes.h"

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <portkit/hash.h>

PORTKIT_BEGIN_DECLS

/** The result of ino_map_insert when memory is exhausted. */
#define INO_MAP_INSERT_FAILURE SIZE_MAX

/** One map entry, owned by the map's table once inserted. */
typedef struct ino_map_ent {
  ino_t ino;     /**< the inode number */
  size_t number; /**< the number it was given */
} ino_map_ent;

/** The map, owned by its caller; fields for inspection only. */
typedef struct ino_map {
  hash_table *table;  /**< entries ino_map_ent, released with free */
  size_t next_number; /**< the number the next new inode number gets */
  ino_map_ent *probe; /**< a spare entry, or null; caches the last known answer */
} ino_map;

/** Creates an empty map that hands out START first.
   @return the map, or null on failure.
   @frees the caller frees the map with ino_map_free.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
ino_map *ino_map_alloc(size_t start);

/** Frees the map with all its entries.
   @par Returns
   nothing.
   @frees frees MAP and its entries.
   @errno untouched.
   @threads MT-Safe race:map. Safe on distinct maps; a map is used by one thread at a time. */
void ino_map_free(ino_map *map);

/** Numbers the inode number INO: the number it got before, or the next number when INO is new.
   Numbers are not checked for wrap-around.
   @return the number, or INO_MAP_INSERT_FAILURE on failure; then no number is handed out and
   the map is as it was.
   @frees the map owns what it allocates for INO.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe race:map. Safe on distinct maps; a map is used by one thread at a time. */
PORTKIT_WARN_UNUSED_RESULT
size_t ino_map_insert(ino_map *map, ino_t ino);

PORTKIT_END_DECLS

#endif
