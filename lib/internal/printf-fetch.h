// Internal: taking one argument of a directive in its slot's type.
//
// printf_fetchargs fills a whole slot table from a va_list; the formatting
// engine's one pass takes each value as it meets its directive. Both read
// through this one function, so a value is the same whichever took it: a
// narrow integer truncated to its type, a null string replaced.
#ifndef PORTKIT_INTERNAL_PRINTF_FETCH_H
#define PORTKIT_INTERNAL_PRINTF_FETCH_H

#include <stddef.h>
#include <wchar.h>

#include <type_traits>

#include <portkit/printf-parse.h>

namespace portkit::printf_fetch {

// Stand in for a null string argument, so "%s" and "%ls" of a null pointer
// print this text with the directive's width and precision wherever the
// conversion happens.
inline constexpr char kNullString[] = "(NULL)";
inline constexpr wchar_t kWideNullString[] = L"(NULL)";

// Reads the value of S (whose kind is set) with TAKE, called as
// take(std::type_identity<T>{}) for the next argument of type T (va_arg
// in a lambda: a va_list cannot be passed by reference portably). Returns
// false, reading nothing, for SLOT_NONE or an unknown kind.
template <class Take> bool one(printf_arg_slot &s, Take &&take) {
  using std::type_identity;
  switch (s.kind) {
  // Narrow integer types arrive promoted to int; keep the bits they hold.
  case SLOT_SIGNED_CHAR: s.a.a_schar = static_cast<signed char>(take(type_identity<int>{})); break;
  case SLOT_UNSIGNED_CHAR:
    s.a.a_uchar = static_cast<unsigned char>(take(type_identity<int>{}));
    break;
  case SLOT_SHORT: s.a.a_short = static_cast<short>(take(type_identity<int>{})); break;
  case SLOT_UNSIGNED_SHORT:
    s.a.a_ushort = static_cast<unsigned short>(take(type_identity<int>{}));
    break;
  case SLOT_INT: s.a.a_int = take(type_identity<int>{}); break;
  case SLOT_UNSIGNED_INT: s.a.a_uint = take(type_identity<unsigned int>{}); break;
  case SLOT_CHAR: s.a.a_char = take(type_identity<int>{}); break;
  case SLOT_WIDE_CHAR: s.a.a_wide_char = take(type_identity<wint_t>{}); break;
  case SLOT_LONG: s.a.a_long = take(type_identity<long>{}); break;
  case SLOT_UNSIGNED_LONG: s.a.a_ulong = take(type_identity<unsigned long>{}); break;
  case SLOT_LONG_LONG: s.a.a_longlong = take(type_identity<long long>{}); break;
  case SLOT_UNSIGNED_LONG_LONG: s.a.a_ulonglong = take(type_identity<unsigned long long>{}); break;
  case SLOT_DOUBLE: s.a.a_double = take(type_identity<double>{}); break;
  case SLOT_LONG_DOUBLE: s.a.a_longdouble = take(type_identity<long double>{}); break;
  case SLOT_STRING: {
    const char *str = take(type_identity<const char *>{});
    s.a.a_string = str != nullptr ? str : kNullString;
    break;
  }
  case SLOT_WIDE_STRING: {
    const wchar_t *str = take(type_identity<const wchar_t *>{});
    s.a.a_wide_string = str != nullptr ? str : kWideNullString;
    break;
  }
  case SLOT_POINTER: s.a.a_pointer = take(type_identity<void *>{}); break;
  case SLOT_COUNT_SIGNED_CHAR:
    s.a.a_count_schar_pointer = take(type_identity<signed char *>{});
    break;
  case SLOT_COUNT_SHORT: s.a.a_count_short_pointer = take(type_identity<short *>{}); break;
  case SLOT_COUNT_INT: s.a.a_count_int_pointer = take(type_identity<int *>{}); break;
  case SLOT_COUNT_LONG: s.a.a_count_long_pointer = take(type_identity<long *>{}); break;
  case SLOT_COUNT_LONG_LONG:
    s.a.a_count_longlong_pointer = take(type_identity<long long *>{});
    break;
  default: return false; // SLOT_NONE or no kind at all
  }
  return true;
}

} // namespace portkit::printf_fetch

#endif
