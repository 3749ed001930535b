// Internal: the printf flag characters and their DF_* bits.
//
// One table serves both directions: the parser turns characters into bits,
// and the engine turns bits back into characters when it rebuilds a
// directive for the C library.
#ifndef PORTKIT_INTERNAL_PRINTF_FLAGS_H
#define PORTKIT_INTERNAL_PRINTF_FLAGS_H

#include <portkit/printf-parse.h>

namespace portkit::printf_flags {

struct flag {
  int bit;
  char c;
};

// In the order a rebuilt directive writes them; the C library gives the
// order no meaning, so any fixed one gives the same text.
inline constexpr flag kFlags[] = {{DF_GROUPING, '\''}, {DF_LEFT, '-'}, {DF_PLUS, '+'},
                                  {DF_SPACE, ' '},     {DF_ALT, '#'},  {DF_LOCALE_DIGITS, 'I'},
                                  {DF_ZERO, '0'}};

// The bits looked up by byte: the parser's flags loop runs for every
// directive.
struct bit_table {
  unsigned char bit[256];
  constexpr bit_table() : bit() {
    for (const flag &f : kFlags)
      bit[static_cast<unsigned char>(f.c)] = static_cast<unsigned char>(f.bit);
  }
};
inline constexpr bit_table kBits{};

// The bit of flag character C, or 0 when C is no flag.
inline int bit_of(char c) { return kBits.bit[static_cast<unsigned char>(c)]; }

// Writes the characters of the flags in BITS at Q; returns the end.
inline char *put(char *q, int bits) {
  for (const flag &f : kFlags)
    if (bits & f.bit) *q++ = f.c;
  return q;
}

} // namespace portkit::printf_flags

#endif
