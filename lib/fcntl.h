/** @file
   fcntl: the descriptor-control call with F_DUPFD_CLOEXEC available on
   every kernel. Include as <portkit/fcntl.h>; it brings in the system's
   <fcntl.h> for the command and flag names.

   Thread safety: the only shared state is a word caching whether the
   kernel knows F_DUPFD_CLOEXEC; first calls made at once from several
   threads each probe and store the same answer. Descriptors created by
   the emulation are briefly without close-on-exec while another thread may
   fork. */
#ifndef PORTKIT_FCNTL_H
#define PORTKIT_FCNTL_H

#include "attributes.h"

#include <fcntl.h>

PORTKIT_BEGIN_DECLS

/** As fcntl(FD, ACTION, ...): every command but F_DUPFD_CLOEXEC is passed through with its one
   optional argument (an int or a pointer).

   F_DUPFD_CLOEXEC takes an int target and makes a new close-on-exec descriptor that is at
   least the target. Where the kernel rejects the command (EINVAL), it is emulated with F_DUPFD
   plus F_SETFD; if setting the flag fails the new descriptor is closed.
   @return the platform's result; for F_DUPFD_CLOEXEC the new descriptor, or -1 on failure.
   @frees the caller owns a descriptor it returns.
   @errno the platform's; for an emulated F_DUPFD_CLOEXEC, the failing call's.
   @threads MT-Safe. Whether the command works is learnt once per process and kept in a relaxed
   atomic; concurrent first callers reach the same answer, and a learnt rejection is final. */
int rpl_fcntl(int fd, int action, ...);

PORTKIT_END_DECLS

#endif
