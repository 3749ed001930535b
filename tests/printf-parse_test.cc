// printf_parse: directives, slots, EINVAL causes, growth past inline storage.
#include <portkit/printf-parse.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/alloc-fail.h"

namespace {

// Parsed records that free their heap arrays.
struct parsed {
  printf_directive_list d;
  printf_arg_table a;
  int rc;
  int err;
  // errno is cleared first so that err can only come from this parse, and it is saved at once,
  // before another call can change it.
  explicit parsed(const char *format) {
    errno = 0;
    rc = printf_parse(format, &d, &a);
    err = errno;
  }
  // Only a successful parse hands over heap arrays; after a failure both pointers are expected to
  // lead back to the inline arrays, so there is nothing to free. A short format never leaves the
  // inline arrays, and those are members that must not reach free().
  ~parsed() {
    if (rc == 0) {
      if (d.items != d.inline_items) free(d.items);
      if (a.slots != a.inline_slots) free(a.slots);
    }
  }
  // items and slots may point into the object itself. A copy would point into the source's inline
  // arrays, or share its heap arrays and free them a second time.
  parsed(const parsed &) = delete;
  parsed &operator=(const parsed &) = delete;
};

// An absent width or precision must have both pointers null. A null start with a non-null end
// gives "<bad>", which no table row expects, so a half-set pair fails the comparison.
std::string span(const char *start, const char *end) {
  if (start == nullptr) return end == nullptr ? "<none>" : "<bad>";
  return std::string(start, end);
}

// The expected parse of a format holding a single directive. A value_kind of -2 marks a format
// that must fail with EINVAL; the row's other fields are then not looked at.
struct directive_case {
  const char *format;
  // Of the first directive:
  const char *width;     // "<none>" when absent
  const char *precision; // likewise
  char conversion;
  int flags;
  size_t width_slot, precision_slot, value_slot;
  int value_kind; // kind of slot value_slot, or -1 when NO_SLOT
  // Counts up to the highest position used, gaps included: "%3$x" fills one slot but needs 3.
  size_t n_slots;
};

constexpr size_t N = NO_SLOT;

// The slot of 'j', 'z' and 't' values: long where T is as wide as long,
// else long long (intmax_t on the 32-bit targets).
template <class T>
constexpr int kLongOfWidth = sizeof(T) == sizeof(long) ? SLOT_LONG : SLOT_LONG_LONG;

// Positions in a format count from 1 and slots from 0. Without positions the slots go in the order
// width, precision, value, so "%*.*d" uses 0, 1 and 2; "%2$*1$d" takes its width from slot 0 and
// its value from slot 1. A '%' conversion takes no value slot, yet "%*%" still uses one for its
// star. "%C" and "%S" are reported as 'c' and 's' with a wide kind, so only the slot tells them
// from the plain forms.
const directive_case kDirectives[] = {
    {"%d", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_INT, 1},
    {"%5%", "5", "<none>", '%', 0, N, N, N, -1, 0},
    {"%1$%", "<none>", "<none>", '%', 0, N, N, N, -1, 0},
    {"%hhd", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_SIGNED_CHAR, 1},
    {"%hd", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_SHORT, 1},
    {"%hhhd", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_SIGNED_CHAR, 1},
    {"%lld", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_LONG_LONG, 1},
    {"%Ld", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_LONG_LONG, 1},
    {"%ld", "<none>", "<none>", 'd', 0, N, N, 0, SLOT_LONG, 1},
    {"%jd", "<none>", "<none>", 'd', 0, N, N, 0, kLongOfWidth<intmax_t>, 1},
    {"%zd", "<none>", "<none>", 'd', 0, N, N, 0, kLongOfWidth<size_t>, 1},
    {"%Zd", "<none>", "<none>", 'd', 0, N, N, 0, kLongOfWidth<size_t>, 1},
    {"%td", "<none>", "<none>", 'd', 0, N, N, 0, kLongOfWidth<ptrdiff_t>, 1},
    {"%lf", "<none>", "<none>", 'f', 0, N, N, 0, SLOT_DOUBLE, 1},
    {"%llf", "<none>", "<none>", 'f', 0, N, N, 0, SLOT_LONG_DOUBLE, 1},
    {"%Lf", "<none>", "<none>", 'f', 0, N, N, 0, SLOT_LONG_DOUBLE, 1},
    {"%lc", "<none>", "<none>", 'c', 0, N, N, 0, SLOT_WIDE_CHAR, 1},
    {"%C", "<none>", "<none>", 'c', 0, N, N, 0, SLOT_WIDE_CHAR, 1},
    {"%c", "<none>", "<none>", 'c', 0, N, N, 0, SLOT_CHAR, 1},
    {"%ls", "<none>", "<none>", 's', 0, N, N, 0, SLOT_WIDE_STRING, 1},
    {"%S", "<none>", "<none>", 's', 0, N, N, 0, SLOT_WIDE_STRING, 1},
    {"%s", "<none>", "<none>", 's', 0, N, N, 0, SLOT_STRING, 1},
    {"%hn", "<none>", "<none>", 'n', 0, N, N, 0, SLOT_COUNT_SHORT, 1},
    {"%hhn", "<none>", "<none>", 'n', 0, N, N, 0, SLOT_COUNT_SIGNED_CHAR, 1},
    {"%n", "<none>", "<none>", 'n', 0, N, N, 0, SLOT_COUNT_INT, 1},
    {"%zn", "<none>", "<none>", 'n', 0, N, N, 0, SLOT_COUNT_LONG, 1},
    {"%lln", "<none>", "<none>", 'n', 0, N, N, 0, SLOT_COUNT_LONG_LONG, 1},
    {"%hhu", "<none>", "<none>", 'u', 0, N, N, 0, SLOT_UNSIGNED_CHAR, 1},
    {"%hx", "<none>", "<none>", 'x', 0, N, N, 0, SLOT_UNSIGNED_SHORT, 1},
    {"%o", "<none>", "<none>", 'o', 0, N, N, 0, SLOT_UNSIGNED_INT, 1},
    {"%lX", "<none>", "<none>", 'X', 0, N, N, 0, SLOT_UNSIGNED_LONG, 1},
    {"%llu", "<none>", "<none>", 'u', 0, N, N, 0, SLOT_UNSIGNED_LONG_LONG, 1},
    {"%lp", "<none>", "<none>", 'p', 0, N, N, 0, SLOT_POINTER, 1},
    {"%LA", "<none>", "<none>", 'A', 0, N, N, 0, SLOT_LONG_DOUBLE, 1},
    {"%*.*d", "*", ".*", 'd', 0, 0, 1, 2, SLOT_INT, 3},
    {"%2$*1$d", "*", "<none>", 'd', 0, 0, N, 1, SLOT_INT, 2},
    {"%3$.*2$s", "<none>", ".*", 's', 0, N, 1, 2, SLOT_STRING, 3},
    {"%*3$.*1$Lg", "*", ".*", 'g', 0, 2, 0, 0, -2,
     3}, // slot 0 both precision and value: EINVAL below
    {"%2$d", "<none>", "<none>", 'd', 0, N, N, 1, SLOT_INT, 2},
    {"%012d", "12", "<none>", 'd', DF_ZERO, N, N, 0, SLOT_INT, 1},
    {"%-+ #'I5d", "5", "<none>", 'd',
     DF_LEFT | DF_PLUS | DF_SPACE | DF_ALT | DF_GROUPING | DF_LOCALE_DIGITS, N, N, 0, SLOT_INT, 1},
    {"%--00d", "<none>", "<none>", 'd', DF_LEFT | DF_ZERO, N, N, 0, SLOT_INT, 1},
    {"%.f", "<none>", ".", 'f', 0, N, N, 0, SLOT_DOUBLE, 1},
    {"%.10f", "<none>", ".10", 'f', 0, N, N, 0, SLOT_DOUBLE, 1},
    {"%3$x", "<none>", "<none>", 'x', 0, N, N, 2, SLOT_UNSIGNED_INT, 3},
    {"%*%", "*", "<none>", '%', 0, 0, N, N, -1, 1},
    // Digits not followed by '$' are flags and width.
    {"%05d", "5", "<none>", 'd', DF_ZERO, N, N, 0, SLOT_INT, 1},
};

TEST(PrintfParse, FirstDirectiveTable) {
  for (const auto &c : kDirectives) {
    SCOPED_TRACE(c.format);
    parsed p(c.format);
    // The error rows stop here, because the lists hold no directive to inspect after a failed
    // parse.
    if (c.value_kind == -2) {
      EXPECT_EQ(p.rc, -1);
      EXPECT_EQ(p.err, EINVAL);
      continue;
    }
    // These two are assertions because the lines below read items[0] and items[1].
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(p.d.n_items, 1u);
    const printf_directive &dp = p.d.items[0];
    // This compares addresses, not characters: the directive has to point into the caller's
    // format, from its '%' to just past the conversion character.
    EXPECT_EQ(dp.text_start, c.format);
    EXPECT_EQ(dp.text_end, c.format + strlen(c.format));
    // Widths and precisions are kept as text, not as numbers. In "%012d" the '0' is taken as a
    // flag, so the width text is "12"; a precision text includes its period, as in ".10".
    EXPECT_EQ(span(dp.width_text_start, dp.width_text_end), c.width);
    EXPECT_EQ(span(dp.precision_text_start, dp.precision_text_end), c.precision);
    EXPECT_EQ(dp.conversion_char, c.conversion);
    EXPECT_EQ(dp.flag_bits, c.flags);
    EXPECT_EQ(dp.width_slot, c.width_slot);
    EXPECT_EQ(dp.precision_slot, c.precision_slot);
    EXPECT_EQ(dp.value_slot, c.value_slot);
    EXPECT_EQ(p.a.n_slots, c.n_slots);
    // NO_SLOT is not an index, so the kind is looked up only when the directive has a value.
    if (c.value_slot != N) {
      EXPECT_EQ(p.a.slots[c.value_slot].kind, c.value_kind);
    }
    if (c.width_slot != N) {
      EXPECT_EQ(p.a.slots[c.width_slot].kind, SLOT_INT);
    }
    if (c.precision_slot != N) {
      EXPECT_EQ(p.a.slots[c.precision_slot].kind, SLOT_INT);
    }
    EXPECT_EQ(p.d.items[1].text_start, c.format + strlen(c.format)); // sentinel
  }
}

// With no directive the sentinel is the first entry, so items[0] is still readable and points at
// the end of the text.
TEST(PrintfParse, NoDirectives) {
  const char *format = "plain text";
  parsed p(format);
  ASSERT_EQ(p.rc, 0);
  EXPECT_EQ(p.d.n_items, 0u);
  EXPECT_EQ(p.a.n_slots, 0u);
  EXPECT_EQ(p.d.items[0].text_start, format + strlen(format));
  EXPECT_EQ(p.d.longest_width, 0u);
  EXPECT_EQ(p.d.longest_precision, 0u);
}

// Traced by slot: "%3$d" names 2, "%d" takes 0, "%.10f" takes 1, the star takes 2, "%s" takes 3
// and "%123x" takes 4.
TEST(PrintfParse, SlotsAndLongestTexts) {
  const char *format = "a%3$d b%d c%.10f%*s %123x";
  parsed p(format);
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.d.n_items, 5u);
  // An explicit position does not move the sequential counter, and the '*'
  // width lands on the int slot that "%3$d" named.
  EXPECT_EQ(p.d.items[0].value_slot, 2u);
  EXPECT_EQ(p.d.items[1].value_slot, 0u);
  EXPECT_EQ(p.d.items[2].value_slot, 1u);
  EXPECT_EQ(p.d.items[3].width_slot, 2u);
  EXPECT_EQ(p.d.items[3].value_slot, 3u);
  EXPECT_EQ(p.d.items[4].value_slot, 4u);
  EXPECT_EQ(p.d.items[1].text_start, format + 7);
  EXPECT_EQ(p.d.items[0].text_end, format + 5);
  // These are lengths of text, not values: "123" has three characters, and so has ".10" with its
  // period.
  EXPECT_EQ(p.d.longest_width, 3u);
  EXPECT_EQ(p.d.longest_precision, 3u);
  const int kinds[] = {SLOT_INT, SLOT_DOUBLE, SLOT_INT, SLOT_STRING, SLOT_UNSIGNED_INT};
  ASSERT_EQ(p.a.n_slots, 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p.a.slots[i].kind, kinds[i]) << i;
}

// Position 2 is named by no directive. The slot still exists, because slot 2 needs it below, and
// its kind is SLOT_NONE; the parse does not fail for it.
TEST(PrintfParse, GapStaysNone) {
  parsed p("%3$d %1$d");
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.a.n_slots, 3u);
  EXPECT_EQ(p.a.slots[0].kind, SLOT_INT);
  EXPECT_EQ(p.a.slots[1].kind, SLOT_NONE);
  EXPECT_EQ(p.a.slots[2].kind, SLOT_INT);
}

// Several uses of a position share one slot, which holds one kind. A repeat with the same kind
// adds nothing, and one with a different kind is EINVAL.
TEST(PrintfParse, SharedPositionMustAgree) {
  {
    parsed p("%1$d %1$d");
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.a.n_slots, 1u);
  }
  {
    parsed p("%1$d %1$s");
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.err, EINVAL);
  }
  {
    parsed p("%1$*1$d"); // the width and the value share slot 0 as int: fine
    EXPECT_EQ(p.rc, 0);
  }
}

TEST(PrintfParse, Einval) {
  // The rows cover formats that end inside a directive, unknown conversions, positions of zero or
  // too large, and kinds that clash. In "%d %1$ld" the clash is between the two ways of numbering:
  // "%d" takes slot 0 as int, then position 1 asks for the same slot as long.
  const char *bad[] = {
      "%",
      "%l",
      "%q",
      "abc%",
      "%0$d",
      "%5$",
      "%ld %",
      "%y",
      "%hq",
      "%Q",
      "%m",
      "%99999999999999999999999$d", // position too large
      "%*0$d",
      "%.*0$d",                      // '*' position 0
      "%*99999999999999999999999$d", // '*' position too large
      "%1$d %1$s",
      "%1$*1$s", // one position, two kinds
      "%d %1$ld",
      "%4$d",
      "%1$*7$d %d", // beyond three positions per directive: a gap
  };
  for (const char *format : bad) {
    SCOPED_TRACE(format);
    parsed p(format);
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.err, EINVAL);
  }
}

// A format with N "%d"s and one "%N$s" far out.
std::string many(int directives) {
  // The brackets put literal text around each directive, and n directives take slots 0 to n - 1 in
  // sequence.
  std::string f;
  for (int i = 0; i < directives; ++i) f += "<%d>";
  return f;
}

// A position is checked against three per directive before the slot table grows to hold it, so a
// short format can't ask for a huge table. The last format has four directives, counting "%%",
// which allow at most position 12, far below 999.
TEST(PrintfParse, FarPositionAllocatesNothing) {
  for (const char *format : {"%400000000$d", "%1$.*400000000$d", "%d%%%d%999$s"}) {
    SCOPED_TRACE(format);
    // The reset comes after SCOPED_TRACE and just before the parse, so that nothing the trace does
    // falls into the count.
    alloc_fail::reset();
    parsed p(format);
    EXPECT_EQ(p.rc, -1);
    EXPECT_EQ(p.err, EINVAL);
    EXPECT_EQ(alloc_fail::count(), 0);
  }
  // The limit itself is allowed: width, precision and value each name a position of their own, and
  // 3 is the highest.
  parsed p("%3$*1$.*2$d"); // three positions, one directive
  EXPECT_EQ(p.rc, 0);
  EXPECT_EQ(p.a.n_slots, 3u);
}

TEST(PrintfParse, InlineThenHeap) {
  {
    // Six directives and the sentinel fill the inline items exactly; the seventh directive in the
    // next block forces the move to the heap.
    const std::string f = many(6);
    parsed p(f.c_str());
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.d.items, p.d.inline_items); // six directives and the sentinel
    EXPECT_EQ(p.a.slots, p.a.inline_slots);
  }
  {
    const std::string f = many(7);
    parsed p(f.c_str());
    ASSERT_EQ(p.rc, 0);
    EXPECT_NE(p.d.items, p.d.inline_items);
    EXPECT_EQ(p.a.slots, p.a.inline_slots); // seven slots still fit
    // The sentinel has to be written after the growth too, here at index 7.
    EXPECT_EQ(p.d.items[7].text_start, f.c_str() + f.size());
  }
  {
    // The 100 sequential slots are 0 to 99 and "%150$s" names slot 149, so 100 to 148 stay without
    // a kind. Position 150 is within the limit of 303 for 101 directives.
    const std::string f = many(100) + "%150$s";
    parsed p(f.c_str());
    ASSERT_EQ(p.rc, 0);
    EXPECT_NE(p.a.slots, p.a.inline_slots);
    ASSERT_EQ(p.d.n_items, 101u);
    ASSERT_EQ(p.a.n_slots, 150u);
    for (size_t i = 0; i < 100; ++i) {
      EXPECT_EQ(p.d.items[i].value_slot, i);
      EXPECT_EQ(p.a.slots[i].kind, SLOT_INT);
    }
    EXPECT_EQ(p.a.slots[120].kind, SLOT_NONE);
    EXPECT_EQ(p.a.slots[149].kind, SLOT_STRING);
  }
}

TEST(PrintfParse, AllocationFailureLeavesNothing) {
  const std::string f = many(40) + "%90$s";
  // The format is built outside the lambda, so the sweep fails only allocations made during the
  // parse. The run in which no failure was injected has to succeed.
  const long points = alloc_fail::sweep([&] {
    parsed p(f.c_str());
    if (alloc_fail::injected()) {
      EXPECT_EQ(p.rc, -1);
      EXPECT_EQ(p.err, ENOMEM);
      // The inline pointers show that a failed parse has let go of its heap arrays; the destructor
      // of parsed relies on this and frees nothing when rc is not 0.
      EXPECT_EQ(p.d.items, p.d.inline_items);
      EXPECT_EQ(p.a.slots, p.a.inline_slots);
    } else {
      EXPECT_EQ(p.rc, 0);
    }
  });
  EXPECT_GE(points, 4); // both arrays: first malloc and later reallocs
}

TEST(PrintfParse, FailureAfterGrowthFreesTables) {
  // Both arrays on the heap, then a bad conversion: nothing to free after.
  const std::string f = many(20) + "%30$s%y";
  parsed p(f.c_str());
  EXPECT_EQ(p.rc, -1);
  EXPECT_EQ(p.err, EINVAL);
  EXPECT_EQ(p.d.items, p.d.inline_items);
  EXPECT_EQ(p.a.slots, p.a.inline_slots);
}

TEST(PrintfParseNumber, Saturates) {
  // SIZE_MAX in decimal, and one more (its last digit is 5 on every width).
  const std::string max = std::to_string(SIZE_MAX);
  std::string over = max;
  // Adding one to the last character is enough, since 5 becomes 6 without a carry: 4294967295
  // turns into 4294967296 where size_t has 32 bits.
  ++over.back();
  // A result of SIZE_MAX stands both for that number and for a larger one. Digits are consumed
  // even after the value saturates, so the rest of the number is not left behind as format text:
  // max + "0x" stops at the 'x'.
  struct {
    std::string text;
    size_t value;
    size_t consumed;
  } cases[] = {
      {"", 0, 0},
      {"0", 0, 1},
      {"123x", 123, 3},
      {max, SIZE_MAX, max.size()},
      {std::to_string(SIZE_MAX - 1), SIZE_MAX - 1, max.size()},
      {over, SIZE_MAX, max.size()},
      {max + "0x", SIZE_MAX, max.size() + 1},
      {"99999999999999999999999999", SIZE_MAX, 26},
  };
  for (const auto &c : cases) {
    const char *p = c.text.c_str();
    // The call moves p past the digits, so the consumed length can only be checked after it.
    EXPECT_EQ(printf_parse_number(&p), c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(p - c.text.c_str()), c.consumed) << c.text;
  }
}

} // namespace
