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

/** Creates an empty set. Returns it, to be freed with di_set_free, or null
   with errno ENOMEM. */
PORTKIT_WARN_UNUSED_RESULT
di_set *di_set_alloc(void);

/** Frees the set and everything it holds. */
void di_set_free(di_set *set);

/** Adds (DEV, INO). Returns 1 when it was added, 0 when it was a member
   already, -1 with errno ENOMEM when memory is exhausted (the pair is then
   not a member, and every pair that was one still is). */
PORTKIT_WARN_UNUSED_RESULT
int di_set_insert(di_set *set, dev_t dev, ino_t ino);

/** Returns 1 when (DEV, INO) is a member, 0 when it is not, -1 with errno
   ENOMEM when memory is exhausted. Not read-only: the set may record DEV
   (with no inode numbers) and fold INO on the way. */
int di_set_lookup(di_set *set, dev_t dev, ino_t ino);

PORTKIT_END_DECLS

#endif
