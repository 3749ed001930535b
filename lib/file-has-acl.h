/** @file
   file-has-acl: does a file carry an access control list beyond the
   permission bits of its mode? Built on the POSIX.1e ACL library (libacl),
   which portkit links for its callers.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_FILE_HAS_ACL_H
#define PORTKIT_FILE_HAS_ACL_H

#include "attributes.h"

#include <sys/acl.h>
#include <sys/stat.h>

PORTKIT_BEGIN_DECLS

/** Asks whether the file NAME has a non-trivial access control list (for a directory, a default
   list counts too). STATUS is NAME's record as stat or lstat filled it; only its file type is
   read. Follows symbolic links in NAME.
   @return 1 when it has one; 0 when it has none, when STATUS describes a symbolic link (links
   carry no lists; nothing is asked of the system), or when NAME's file system does not support
   access control lists (the ACL library failed with ENOSYS, EOPNOTSUPP, EINVAL or EBUSY); -1
   when the query failed.
   @frees nothing survives the call.
   @errno with -1, as the ACL library left it (EACCES, ENOENT, ...).
   @threads MT-Safe. Keeps no state. */
int file_has_acl(const char *name, const struct stat *status);

/** Tells whether the access control list LIST, already in memory, holds more than the owner,
   owning-group and others entries that mirror the mode bits: any mask, named-user or
   named-group entry makes it non-trivial. Walking moves LIST's entry cursor.
   @return 1 when non-trivial, 0 when trivial (an empty list included), -1 when the ACL library
   failed to walk the list.
   @frees LIST is only read; the caller still owns it and frees it with acl_free.
   @errno with -1, the ACL library's; this function sets none itself.
   @threads MT-Safe race:list. Safe on distinct lists (the walk moves LIST's cursor). */
int acl_access_nontrivial(acl_t list);

PORTKIT_END_DECLS

#endif
