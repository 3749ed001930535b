/** @file
   printf-parse: split a printf format into directives and argument slots.

   One pass over the format yields the list of its directives (where each
   lies, its flags, width, precision, conversion and the argument slots it
   uses) and the table of argument slots (one per argument position, with
   the type that position must hold). Literal text is not recorded: it lies
   between one directive's text_end and the next one's text_start. The
   module has no state; it is safe for concurrent use on distinct records.

   Thread safety: keeps no state; a directive list and an argument table
   are used by one thread at a time. */
#ifndef PORTKIT_PRINTF_PARSE_H
#define PORTKIT_PRINTF_PARSE_H

#include "attributes.h"

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

PORTKIT_BEGIN_DECLS

/** No slot: a directive without width, precision or value argument. */
#define NO_SLOT SIZE_MAX

/** Directive flags. */
enum {
  DF_GROUPING = 0x01,     /**< flag ' */
  DF_LEFT = 0x02,         /**< flag - */
  DF_PLUS = 0x04,         /**< flag + */
  DF_SPACE = 0x08,        /**< flag blank */
  DF_ALT = 0x10,          /**< flag # */
  DF_ZERO = 0x20,         /**< flag 0 */
  DF_LOCALE_DIGITS = 0x40 /**< flag I */
};

/** Kinds of argument slot: the type that the argument position holds. */
enum {
  SLOT_NONE = 0, /**< named by no directive */
  SLOT_SIGNED_CHAR,
  SLOT_UNSIGNED_CHAR,
  SLOT_SHORT,
  SLOT_UNSIGNED_SHORT,
  SLOT_INT, /**< also every '*' width or precision */
  SLOT_UNSIGNED_INT,
  SLOT_LONG,
  SLOT_UNSIGNED_LONG,
  SLOT_LONG_LONG,
  SLOT_UNSIGNED_LONG_LONG,
  SLOT_DOUBLE,
  SLOT_LONG_DOUBLE,
  SLOT_CHAR,      /**< int holding a character */
  SLOT_WIDE_CHAR, /**< wint_t */
  SLOT_STRING,
  SLOT_WIDE_STRING,
  SLOT_POINTER,
  SLOT_COUNT_SIGNED_CHAR, /**< targets of \%hhn, \%hn, \%n, \%ln, \%lln */
  SLOT_COUNT_SHORT,
  SLOT_COUNT_INT,
  SLOT_COUNT_LONG,
  SLOT_COUNT_LONG_LONG
};

/** One directive of a format. */
typedef struct printf_directive {
  const char *text_start;           /**< the '\%' */
  const char *text_end;             /**< just past the conversion character */
  int flag_bits;                    /**< DF_* */
  const char *width_text_start;     /**< digits or the single '*'; null if none */
  const char *width_text_end;       /**< just past the width text */
  size_t width_slot;                /**< slot of a '*' width, else NO_SLOT */
  const char *precision_text_start; /**< '.' and digits, or ".*"; null if none */
  const char *precision_text_end;   /**< just past the precision text */
  size_t precision_slot;            /**< slot of a ".*" precision, else NO_SLOT */
  char conversion_char;             /**< 'C' is stored as 'c', 'S' as 's' */
  size_t value_slot;                /**< NO_SLOT for "%%" */
} printf_directive;

enum { PRINTF_INLINE_ITEMS = 7, PRINTF_INLINE_SLOTS = 7 };

/** The directives of a format, in order; the caller owns the record and
   frees items when it is not inline_items. */
typedef struct printf_directive_list {
  size_t n_items;                                     /**< directives found */
  printf_directive *items;                            /**< inline_items until it first grows */
  size_t longest_width;                               /**< longest width text; '*' counts 1 */
  size_t longest_precision;                           /**< longest precision text, '.' included */
  printf_directive inline_items[PRINTF_INLINE_ITEMS]; /**< room for short formats */
} printf_directive_list;

/** One argument of a format: its kind and, once fetched, its value. */
typedef struct printf_arg_slot {
  int kind; /**< SLOT_* */
  union {
    signed char a_schar;
    unsigned char a_uchar;
    short a_short;
    unsigned short a_ushort;
    int a_int;
    unsigned int a_uint;
    long a_long;
    unsigned long a_ulong;
    long long a_longlong;
    unsigned long long a_ulonglong;
    double a_double;
    long double a_longdouble;
    int a_char;
    wint_t a_wide_char;
    const char *a_string;
    const wchar_t *a_wide_string;
    void *a_pointer;
    signed char *a_count_schar_pointer;
    short *a_count_short_pointer;
    int *a_count_int_pointer;
    long *a_count_long_pointer;
    long long *a_count_longlong_pointer;
  } a; /**< aligned for long double through its a_longdouble member */
} printf_arg_slot;

/** The arguments of a format by position; the caller owns the record and
   frees slots when it is not inline_slots. */
typedef struct printf_arg_table {
  size_t n_slots;         /**< highest slot named by a directive, plus one */
  printf_arg_slot *slots; /**< inline_slots until it first grows */
  printf_arg_slot inline_slots[PRINTF_INLINE_SLOTS]; /**< room for short formats */
} printf_arg_table;

/** Parses FORMAT into DIRECTIVES and ARGS, which the caller supplies and this call initialises.
   On success items[n_items] is a sentinel whose text_start is FORMAT's terminating NUL, and
   every pointer in a directive points into FORMAT, which must outlive the records.

   A gap in explicit positions is no error here: the slot stays SLOT_NONE (printf_fetchargs
   rejects it), except that a highest position above three times the number of directives (each
   names at most a width, a precision and a value) cannot be gap-free and fails with EINVAL,
   before any table is sized for it.
   @return 0 on success, -1 on failure.
   @frees the caller owns DIRECTIVES->items when it is not inline_items, and ARGS->slots when
   it is not inline_slots, and frees them with free; after a failure nothing is left to free
   and both records point at their inline storage again.
   @errno EINVAL for a format it does not accept (an explicit position "0$" or too large, an
   unknown conversion, the format ending inside a directive, one position given two types, too
   many sequential positions); ENOMEM when a table cannot grow.
   @threads MT-Safe race:record. Safe on distinct records. */
PORTKIT_WARN_UNUSED_RESULT
int printf_parse(const char *format, printf_directive_list *directives, printf_arg_table *args);

/** Reads a run of decimal digits at *P, saturating at SIZE_MAX, and leaves *P just past them.
   Widths, precisions and positions are read this way.
   @return the number read (0 for no digit).
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
size_t printf_parse_number(const char **p);

PORTKIT_END_DECLS

#endif
