/** @file
   printf-args: fetch the arguments of a parsed format into its slots.

   Thread safety: keeps no state; a table is used by one thread at a time. */
#ifndef PORTKIT_PRINTF_ARGS_H
#define PORTKIT_PRINTF_ARGS_H

#include "attributes.h"

#include <stdarg.h>

#include "printf-parse.h"

PORTKIT_BEGIN_DECLS

/** Reads one argument from AP for each slot of ARGS, in slot order, with the type that the
   slot's kind names, and stores it in the slot; so a directive can then use any argument, any
   number of times. A null string is stored as the text "(NULL)", a null wide string as its
   wide form. AP is consumed up to the point reached.
   @return 0 when every slot was filled, or -1 at the first slot whose kind allows no fetch
   (SLOT_NONE: a gap in explicit positions), after the slots before it were filled.
   @frees nothing is allocated; the strings stored are the caller's arguments.
   @errno never touched; callers report the failure as EINVAL.
   @threads MT-Safe race:args. Safe on distinct tables; ARGS is used by one thread at a time. */
int printf_fetchargs(va_list ap, printf_arg_table *args);

PORTKIT_END_DECLS

#endif
