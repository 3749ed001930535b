/** @file
   exitfail: the exit status of fatal failure messages.

   Errors: none; reading or setting the variable cannot fail and leaves
   errno alone. Thread safety: a plain variable, not locked: set it once,
   before other threads may read it. */
#ifndef PORTKIT_EXITFAIL_H
#define PORTKIT_EXITFAIL_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** The status with which the library's fatal reporters (xstrtol_fatal) end
   the program; initially 1 (EXIT_FAILURE). A program may change it before
   any failure, for example to tell "bad usage" from "file not found". Not
   locked. With 0, the reporters print their message and then abort. */
extern int exit_failure;

PORTKIT_END_DECLS

#endif
