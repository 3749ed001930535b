/* vprintf: formatted output to standard output through vasnprintf. */
#ifndef PORTKIT_VPRINTF_H
#define PORTKIT_VPRINTF_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* rpl_vfprintf(stdout, FORMAT, AP): same result, errno and error
   indicator. */
int rpl_vprintf(const char *format, va_list ap);

#ifdef __cplusplus
}
#endif

#endif
