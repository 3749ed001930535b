// Internal: taking one argument of a directive in its slot's type.
//
// printf_fetchargs fills a whole slot table from a va_list; the formatting
// engine's one pass takes each value as it meets its directive, of a kind
// it knows (fetch) or one the reader found (one). Both read through fetch,
// so a value is the same whichever took it: a narrow integer truncated to
// its type, a null string replaced.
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

// Reads the next argument into S as a value of KIND with TAKE, called as
// take(std::type_identity<T>{}) for the next argument of type T (va_arg
// in a lambda: a va_list cannot be passed by reference portably).
template <int Kind, class Take> void fetch(printf_arg_slot &s, Take &&take) {
  using std::type_identity;
  s.kind = Kind;
  // Narrow integer types arrive promoted to int; keep the bits they hold.
  if constexpr (Kind == SLOT_SIGNED_CHAR)
    s.a.a_schar = static_cast<signed char>(take(type_identity<int>{}));
  else if constexpr (Kind == SLOT_UNSIGNED_CHAR)
    s.a.a_uchar = static_cast<unsigned char>(take(type_identity<int>{}));
  else if constexpr (Kind == SLOT_SHORT)
    s.a.a_short = static_cast<short>(take(type_identity<int>{}));
  else if constexpr (Kind == SLOT_UNSIGNED_SHORT)
    s.a.a_ushort = static_cast<unsigned short>(take(type_identity<int>{}));
  else if constexpr (Kind == SLOT_INT)
    s.a.a_int = take(type_identity<int>{});
  else if constexpr (Kind == SLOT_UNSIGNED_INT)
    s.a.a_uint = take(type_identity<unsigned int>{});
  else if constexpr (Kind == SLOT_CHAR)
    s.a.a_char = take(type_identity<int>{});
  else if constexpr (Kind == SLOT_WIDE_CHAR)
    s.a.a_wide_char = take(type_identity<wint_t>{});
  else if constexpr (Kind == SLOT_LONG)
    s.a.a_long = take(type_identity<long>{});
  else if constexpr (Kind == SLOT_UNSIGNED_LONG)
    s.a.a_ulong = take(type_identity<unsigned long>{});
  else if constexpr (Kind == SLOT_LONG_LONG)
    s.a.a_longlong = take(type_identity<long long>{});
  else if constexpr (Kind == SLOT_UNSIGNED_LONG_LONG)
    s.a.a_ulonglong = take(type_identity<unsigned long long>{});
  else if constexpr (Kind == SLOT_DOUBLE)
    s.a.a_double = take(type_identity<double>{});
  else if constexpr (Kind == SLOT_LONG_DOUBLE)
    s.a.a_longdouble = take(type_identity<long double>{});
  else if constexpr (Kind == SLOT_STRING) {
    const char *str = take(type_identity<const char *>{});
    s.a.a_string = str != nullptr ? str : kNullString;
  } else if constexpr (Kind == SLOT_WIDE_STRING) {
    const wchar_t *str = take(type_identity<const wchar_t *>{});
    s.a.a_wide_string = str != nullptr ? str : kWideNullString;
  } else if constexpr (Kind == SLOT_POINTER)
    s.a.a_pointer = take(type_identity<void *>{});
  else if constexpr (Kind == SLOT_COUNT_SIGNED_CHAR)
    s.a.a_count_schar_pointer = take(type_identity<signed char *>{});
  else if constexpr (Kind == SLOT_COUNT_SHORT)
    s.a.a_count_short_pointer = take(type_identity<short *>{});
  else if constexpr (Kind == SLOT_COUNT_INT)
    s.a.a_count_int_pointer = take(type_identity<int *>{});
  else if constexpr (Kind == SLOT_COUNT_LONG)
    s.a.a_count_long_pointer = take(type_identity<long *>{});
  else
    s.a.a_count_longlong_pointer = take(type_identity<long long *>{});
  static_assert(Kind > SLOT_NONE && Kind <= SLOT_COUNT_LONG_LONG, "a kind with a value");
}

// The same for a slot whose kind is set; false, reading nothing, for
// SLOT_NONE or an unknown kind.
template <class Take> bool one(printf_arg_slot &s, Take &&take) {
  switch (s.kind) {
  case SLOT_SIGNED_CHAR: fetch<SLOT_SIGNED_CHAR>(s, take); break;
  case SLOT_UNSIGNED_CHAR: fetch<SLOT_UNSIGNED_CHAR>(s, take); break;
  case SLOT_SHORT: fetch<SLOT_SHORT>(s, take); break;
  case SLOT_UNSIGNED_SHORT: fetch<SLOT_UNSIGNED_SHORT>(s, take); break;
  case SLOT_INT: fetch<SLOT_INT>(s, take); break;
  case SLOT_UNSIGNED_INT: fetch<SLOT_UNSIGNED_INT>(s, take); break;
  case SLOT_CHAR: fetch<SLOT_CHAR>(s, take); break;
  case SLOT_WIDE_CHAR: fetch<SLOT_WIDE_CHAR>(s, take); break;
  case SLOT_LONG: fetch<SLOT_LONG>(s, take); break;
  case SLOT_UNSIGNED_LONG: fetch<SLOT_UNSIGNED_LONG>(s, take); break;
  case SLOT_LONG_LONG: fetch<SLOT_LONG_LONG>(s, take); break;
  case SLOT_UNSIGNED_LONG_LONG: fetch<SLOT_UNSIGNED_LONG_LONG>(s, take); break;
  case SLOT_DOUBLE: fetch<SLOT_DOUBLE>(s, take); break;
  case SLOT_LONG_DOUBLE: fetch<SLOT_LONG_DOUBLE>(s, take); break;
  case SLOT_STRING: fetch<SLOT_STRING>(s, take); break;
  case SLOT_WIDE_STRING: fetch<SLOT_WIDE_STRING>(s, take); break;
  case SLOT_POINTER: fetch<SLOT_POINTER>(s, take); break;
  case SLOT_COUNT_SIGNED_CHAR: fetch<SLOT_COUNT_SIGNED_CHAR>(s, take); break;
  case SLOT_COUNT_SHORT: fetch<SLOT_COUNT_SHORT>(s, take); break;
  case SLOT_COUNT_INT: fetch<SLOT_COUNT_INT>(s, take); break;
  case SLOT_COUNT_LONG: fetch<SLOT_COUNT_LONG>(s, take); break;
  case SLOT_COUNT_LONG_LONG: fetch<SLOT_COUNT_LONG_LONG>(s, take); break;
  default: return false; // SLOT_NONE or no kind at all
  }
  return true;
}

} // namespace portkit::printf_fetch

#endif
