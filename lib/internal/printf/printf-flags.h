// Internal: the printf flag characters and their DF_* bits.
//
// One table of them, which the parser's byte table is built from.
#ifndef PORTKIT_INTERNAL_PRINTF_FLAGS_H
#define PORTKIT_INTERNAL_PRINTF_FLAGS_H

#include <portkit/printf-parse.h>

namespace portkit::printf_flags {

struct flag {
  int bit;
  char c;
};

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

} // namespace portkit::printf_flags

#endif
