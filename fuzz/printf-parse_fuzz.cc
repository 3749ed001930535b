// printf_parse on arbitrary formats: every directive must lie inside the
// format and be consistent with the slot table; nothing may leak.
#include <portkit/printf-parse.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string format(reinterpret_cast<const char *>(data),
                           strnlen(reinterpret_cast<const char *>(data), size));
  // A position costs a slot for each number below it, as it does in the C
  // library; keep them to a size that fits the fuzzer's memory limit.
  size_t run = 0;
  for (char c : format) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 5) return 0;
  }
  const char *f = format.c_str();
  const char *end = f + format.size();
  printf_directive_list d;
  printf_arg_table a;
  if (printf_parse(f, &d, &a) != 0) {
    if (d.items != d.inline_items || a.slots != a.inline_slots) abort();
    return 0;
  }
  const char *prev = f;
  for (size_t i = 0; i < d.n_items; ++i) {
    const printf_directive &dp = d.items[i];
    if (dp.text_start < prev || *dp.text_start != '%' || dp.text_end > end ||
        dp.text_end <= dp.text_start)
      abort();
    const size_t slots[] = {dp.width_slot, dp.precision_slot, dp.value_slot};
    for (size_t s : slots)
      if (s != NO_SLOT && (s >= a.n_slots || a.slots[s].kind == SLOT_NONE)) abort();
    if (dp.width_slot != NO_SLOT && a.slots[dp.width_slot].kind != SLOT_INT) abort();
    if (dp.precision_slot != NO_SLOT && a.slots[dp.precision_slot].kind != SLOT_INT) abort();
    if ((dp.value_slot == NO_SLOT) != (dp.conversion_char == '%')) abort();
    if (dp.width_text_start != nullptr &&
        (static_cast<size_t>(dp.width_text_end - dp.width_text_start) > d.longest_width))
      abort();
    if (dp.precision_text_start != nullptr &&
        (*dp.precision_text_start != '.' ||
         static_cast<size_t>(dp.precision_text_end - dp.precision_text_start) >
             d.longest_precision))
      abort();
    prev = dp.text_end;
  }
  if (d.items[d.n_items].text_start != end) abort();
  for (size_t s = 0; s < a.n_slots; ++s)
    if (a.slots[s].kind < SLOT_NONE || a.slots[s].kind > SLOT_COUNT_LONG_LONG) abort();
  if (d.items != d.inline_items) free(d.items);
  if (a.slots != a.inline_slots) free(a.slots);
  return 0;
}
