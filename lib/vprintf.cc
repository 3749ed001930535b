/*
 * Forwards to rpl_vfprintf with stdout, so locking, formatting and failure reporting all happen
 * there.
 */
#include "vprintf.h"

#include <stdio.h>

#include "vfprintf.h"

int rpl_vprintf(const char *format, va_list ap) { return rpl_vfprintf(stdout, format, ap); }
