/** @file
   vprintf: formatted output to standard output through vasnprintf.

   Thread safety: as rpl_vfprintf, on standard output. */
#ifndef PORTKIT_VPRINTF_H
#define PORTKIT_VPRINTF_H

#include "attributes.h"

#include <stdarg.h>

PORTKIT_BEGIN_DECLS

/** rpl_vfprintf(stdout, FORMAT, AP): the same result, errno and error indicator.
   @return the number of bytes written, or -1 on failure.
   @frees nothing survives the call.
   @errno as rpl_vfprintf's.
   @threads MT-Safe locale. As rpl_vfprintf on stdout. */
PORTKIT_FORMAT_PRINTF(1, 0)
int rpl_vprintf(const char *format, va_list ap);

PORTKIT_END_DECLS

#endif
