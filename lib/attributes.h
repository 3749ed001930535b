/** @file
    attributes: the declaration attributes of the public headers.

    Every public header wraps its declarations in PORTKIT_BEGIN_DECLS and
    PORTKIT_END_DECLS, which give them C linkage and make them the library's
    exported interface (the library itself is built with hidden visibility,
    so nothing else leaves it). The other macros let the compiler check
    calls: printf-style formats, results that must not be ignored, and
    functions returning fresh memory. With a compiler that knows none of
    this, they expand to nothing. Valid in C99, C11 and C++11 and later. */
#ifndef PORTKIT_ATTRIBUTES_H
#define PORTKIT_ATTRIBUTES_H

/* off_t and time_t: the library is built with 64-bit ones on every
   target. On a 32-bit one the C library makes them 32 bits unless the
   program asks for 64 (_FILE_OFFSET_BITS=64, _TIME_BITS=64), and its calls
   would pass other types than the functions take. */
#include <sys/types.h>
#if defined(__GLIBC__) && !defined(__OFF_T_MATCHES_OFF64_T) && !defined(__USE_FILE_OFFSET64)
#error                                                                                             \
    "portkit uses a 64-bit off_t: compile with -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64 (pkg-config --cflags portkit)"
#endif
#if defined(__GLIBC__) && defined(__TIMESIZE) && __TIMESIZE != 64 && !defined(__USE_TIME_BITS64)
#error                                                                                             \
    "portkit uses a 64-bit time_t: compile with -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64 (pkg-config --cflags portkit)"
#endif

#if defined(__GNUC__) || defined(__clang__)

/** Opens the declarations of a public header: C linkage, exported. */
#ifdef __cplusplus
#define PORTKIT_BEGIN_DECLS                                                                        \
  extern "C" {                                                                                     \
  _Pragma("GCC visibility push(default)")
#else
#define PORTKIT_BEGIN_DECLS _Pragma("GCC visibility push(default)")
#endif

/** Closes what PORTKIT_BEGIN_DECLS opened. */
#ifdef __cplusplus
#define PORTKIT_END_DECLS                                                                          \
  _Pragma("GCC visibility pop")                                                                    \
  }
#else
#define PORTKIT_END_DECLS _Pragma("GCC visibility pop")
#endif

/** The function formats like printf: parameter FMT (counted from 1) is the
    format and the values start at parameter FIRST, or FIRST is 0 when they
    come as a va_list. */
#define PORTKIT_FORMAT_PRINTF(fmt, first) __attribute__((__format__(__printf__, fmt, first)))

/** Ignoring the result loses data or an error: the compiler warns. */
#define PORTKIT_WARN_UNUSED_RESULT __attribute__((__warn_unused_result__))

/** The function returns a fresh block (or null) that aliases nothing and
    holds no pointer to anything that already exists. */
#define PORTKIT_MALLOC __attribute__((__malloc__))

#else /* a compiler without these extensions */

#ifdef __cplusplus
#define PORTKIT_BEGIN_DECLS extern "C" {
#define PORTKIT_END_DECLS }
#else
#define PORTKIT_BEGIN_DECLS
#define PORTKIT_END_DECLS
#endif
#define PORTKIT_FORMAT_PRINTF(fmt, first)
#define PORTKIT_WARN_UNUSED_RESULT
#define PORTKIT_MALLOC

#endif

#endif
