/** @file
   progname: the program's name for messages.

   Errors: none is reported and errno is left alone; a null name aborts. Thread safety:
   set_program_name writes globals unlocked: call it once, from main,
   before other threads start. */
#ifndef PORTKIT_PROGNAME_H
#define PORTKIT_PROGNAME_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** The program's name, null until set_program_name is called or main assigns
   it. Points into the caller's string (argv[0] or a suffix of it); never
   copied or freed. Not locked: set it once, before anything reads it. */
extern const char *program_name;

/** Sets program_name and program_invocation_name from ARGV0, dropping a libtool "/.libs/"
   directory and its "lt-" prefix (which then also becomes program_invocation_short_name). A
   null ARGV0 writes a message to standard error and aborts.
   @par Returns
   nothing.
   @frees nothing is copied: the names point into ARGV0, which must outlive their use.
   @errno untouched.
   @threads MT-Unsafe race:program_name. Changes process-wide variables without a lock: call it
   once, before other threads start. */
void set_program_name(const char *argv0);

PORTKIT_END_DECLS

#endif
