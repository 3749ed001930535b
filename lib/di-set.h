/** @file
   di-set: a set of (device number, inode number) pairs, the identity of a
   file, for callers that must remember which files they have visited.

   A table keyed by device holds, per device, a table of the inode numbers
   themselves (as pointer values), so a member costs one table cell. Inode
   number 0 and inode numbers from 2^63 - 1 upwards, which cannot be stored
   as they are, are folded above that range through an inode number map of
   <portkit/ino-map.h>. Every pair is a valid member. Not thread-safe. */
#ifndef PORTKIT_DI_SET_H
#define PORTKIT_DI_SET_H

#include "attributes.h"

#include <sys/types.h>

#include <portkit/hash.h>
#include <portkit/ino-map.h>

PORTKIT_BEGIN_DECLS

/** One device and its inode numbers, owned by the set's device table. */
typedef struct di_ent {
  dev_t dev;               /**< the device */
  hash_table *inode_table; /**< entries: (folded) inode numbers as pointers */
} di_ent;

/** The set, owned by its caller; fields for inspection only. */
typedef struct di_set {
  hash_table *device_table; /**< entries di_ent */
  ino_map *inode_map;       /**< folds inode numbers; null until first needed */
  di_ent *probe;            /**< a spare entry, or null; caches the last device */
} di_set;

/** Creates an empty set of (device, inode) pairs.
   @return the set, or null on failure.
   @frees the caller frees the set with di_set_free.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
di_set *di_set_alloc(void);

/** Frees the set and everything it holds.
   @par Returns
   nothing.
   @frees frees SET and all it holds.
   @errno untouched.
   @threads MT-Safe race:set. Safe on distinct sets; a set is used by one thread at a time. */
void di_set_free(di_set *set);

/** Adds the pair (DEV, INO) to the set.
   @return 1 when it was added, 0 when it was a member already, -1 on failure (the pair is then
   not a member, and every pair that was one still is).
   @frees the set owns what it allocates for the pair.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe race:set. Safe on distinct sets; a set is used by one thread at a time. */
PORTKIT_WARN_UNUSED_RESULT
int di_set_insert(di_set *set, dev_t dev, ino_t ino);

/** Tells whether (DEV, INO) is a member. Not read-only: the set may record DEV (with no inode
   numbers) and fold INO on the way.
   @return 1 when it is a member, 0 when it is not, -1 on failure.
   @frees the set owns what it allocates on the way.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe race:set. Safe on distinct sets; a set is used by one thread at a time. */
int di_set_lookup(di_set *set, dev_t dev, ino_t ino);

PORTKIT_END_DECLS

#endif
