#include "printf-args.h"

#include <wchar.h>

namespace {

// Stands in for a null string argument, so "%s" and "%ls" of a null pointer
// print this text with the directive's width and precision wherever the
// conversion happens.
constexpr char null_string[] = "(NULL)";
constexpr wchar_t wide_null_string[] = L"(NULL)";

} // namespace

int printf_fetchargs(va_list ap, printf_arg_table *args) {
  for (size_t i = 0; i < args->n_slots; ++i) {
    printf_arg_slot &s = args->slots[i];
    switch (s.kind) {
    // Narrow integer types arrive promoted to int; keep the bits they hold.
    case SLOT_SIGNED_CHAR: s.a.a_schar = static_cast<signed char>(va_arg(ap, int)); break;
    case SLOT_UNSIGNED_CHAR: s.a.a_uchar = static_cast<unsigned char>(va_arg(ap, int)); break;
    case SLOT_SHORT: s.a.a_short = static_cast<short>(va_arg(ap, int)); break;
    case SLOT_UNSIGNED_SHORT: s.a.a_ushort = static_cast<unsigned short>(va_arg(ap, int)); break;
    case SLOT_INT: s.a.a_int = va_arg(ap, int); break;
    case SLOT_UNSIGNED_INT: s.a.a_uint = va_arg(ap, unsigned int); break;
    case SLOT_CHAR: s.a.a_char = va_arg(ap, int); break;
    case SLOT_WIDE_CHAR: s.a.a_wide_char = va_arg(ap, wint_t); break;
    case SLOT_LONG: s.a.a_long = va_arg(ap, long); break;
    case SLOT_UNSIGNED_LONG: s.a.a_ulong = va_arg(ap, unsigned long); break;
    case SLOT_LONG_LONG: s.a.a_longlong = va_arg(ap, long long); break;
    case SLOT_UNSIGNED_LONG_LONG: s.a.a_ulonglong = va_arg(ap, unsigned long long); break;
    case SLOT_DOUBLE: s.a.a_double = va_arg(ap, double); break;
    case SLOT_LONG_DOUBLE: s.a.a_longdouble = va_arg(ap, long double); break;
    case SLOT_STRING: {
      const char *str = va_arg(ap, const char *);
      s.a.a_string = str != nullptr ? str : null_string;
      break;
    }
    case SLOT_WIDE_STRING: {
      const wchar_t *str = va_arg(ap, const wchar_t *);
      s.a.a_wide_string = str != nullptr ? str : wide_null_string;
      break;
    }
    case SLOT_POINTER: s.a.a_pointer = va_arg(ap, void *); break;
    case SLOT_COUNT_SIGNED_CHAR: s.a.a_count_schar_pointer = va_arg(ap, signed char *); break;
    case SLOT_COUNT_SHORT: s.a.a_count_short_pointer = va_arg(ap, short *); break;
    case SLOT_COUNT_INT: s.a.a_count_int_pointer = va_arg(ap, int *); break;
    case SLOT_COUNT_LONG: s.a.a_count_long_pointer = va_arg(ap, long *); break;
    case SLOT_COUNT_LONG_LONG: s.a.a_count_longlong_pointer = va_arg(ap, long long *); break;
    default: return -1; // SLOT_NONE or no kind at all
    }
  }
  return 0;
}
