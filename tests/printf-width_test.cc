// The width and precision every converter of the engine reads: '*'
// arguments, INT_MIN, negative precisions and saturated digits, on
// directives as the parser records them.
#include <portkit/internal/printf/printf-width.h>
#include <portkit/printf-parse.h>

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

namespace pw = portkit::printf_width;

struct parsed {
  printf_directive_list d;
  printf_arg_table a;
  explicit parsed(const char *format) { EXPECT_EQ(printf_parse(format, &d, &a), 0) << format; }
  ~parsed() {
    if (d.items != d.inline_items) free(d.items);
    if (a.slots != a.inline_slots) free(a.slots);
  }
  parsed(const parsed &) = delete;
  parsed &operator=(const parsed &) = delete;
};

TEST(PrintfWidth, Resolve) {
  struct {
    const char *format;
    int stars[2]; // the '*' arguments, in slot order
    int flags;
    size_t width;
    bool has_precision;
    size_t precision;
    bool written_above_int_max;
  } cases[] = {
      {"%d", {}, 0, 0, false, 0, false},
      {"%-+5.3d", {}, DF_LEFT | DF_PLUS, 5, true, 3, false},
      {"%.d", {}, 0, 0, true, 0, false},
      {"%0*d", {7}, DF_ZERO, 7, false, 0, false},
      {"%*d", {-7}, DF_LEFT, 7, false, 0, false},
      {"%-*d", {-7}, DF_LEFT, 7, false, 0, false},
      // No int holds the magnitude of INT_MIN; nor is it a written number.
      {"%*d", {INT_MIN}, DF_LEFT, size_t{1} << 31, false, 0, false},
      {"%*d", {INT_MAX}, 0, INT_MAX, false, 0, false},
      {"%.*d", {-1}, 0, 0, false, 0, false}, // a negative precision is none
      {"%.*d", {0}, 0, 0, true, 0, false},
      {"%*.*d", {-3, 4}, DF_LEFT, 3, true, 4, false},
      {"%2$*1$.*3$d", {5, -2}, 0, 5, false, 0, false}, // slot 1 is the value
      {"%2147483647.2147483647d", {}, 0, INT_MAX, true, INT_MAX, false},
      {"%2147483648d", {}, 0, size_t{INT_MAX} + 1, false, 0, true},
      {"%.2147483648d", {}, 0, 0, true, size_t{INT_MAX} + 1, true},
      // Written digits saturate.
      {"%99999999999999999999999d", {}, 0, SIZE_MAX, false, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    parsed p(c.format);
    ASSERT_EQ(p.d.n_items, 1u);
    const printf_directive &dp = p.d.items[0];
    // Fill the '*' slots in order, the value slot with a dummy.
    int next_star = 0;
    for (size_t i = 0; i < p.a.n_slots; ++i)
      p.a.slots[i].a.a_int = i == dp.value_slot ? 0 : c.stars[next_star++];
    const pw::resolved r = pw::resolve(dp, p.a.slots);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.has_precision, c.has_precision);
    EXPECT_EQ(r.precision, c.precision);
    EXPECT_EQ(r.written_above_int_max, c.written_above_int_max);
  }
}

} // namespace
