/*
 * Fills argument slots in order from a va_list.
 */
#include "printf-args.h"

#include "internal/printf/printf-fetch.h"

int printf_fetchargs(va_list ap, printf_arg_table *args) {
  // Capturing ap by reference makes successive fetches advance the same list.
  const auto take = [&]<class T>(std::type_identity<T>) { return va_arg(ap, T); };
  for (size_t i = 0; i < args->n_slots; ++i)
    if (!portkit::printf_fetch::one(args->slots[i], take)) return -1;
  return 0;
}
