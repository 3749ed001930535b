// Internal: what each printf conversion letter is, in one table.
//
// The parser reads a row's argument kinds, the fetcher takes the argument
// in its kind's type, the router sends the directive to the row's
// converter, and the converters and the length checks read the flags it
// honours and how its precision bounds its length. Adding a conversion is
// one row here and one converter (printf-route.h routes the family to it).
#ifndef PORTKIT_INTERNAL_PRINTF_CONVERSION_H
#define PORTKIT_INTERNAL_PRINTF_CONVERSION_H

#include <portkit/printf-parse.h>

namespace portkit::printf_conversion {

// Which converter produces the letter's text.
enum class family : unsigned char {
  none,      // no conversion: the reader fails the directive
  percent,   // "%%": a '%', no argument
  count,     // "%n": stores the count
  integer,   // "diouxX"
  character, // "c", "C" (narrow or wide by its kind)
  string,    // "s", "S" (narrow or wide by its kind)
  pointer,   // "p"
  floating,  // "fFeEgGaA" (double or long double by its kind)
};

// The size modifiers of a directive, folded into one of these columns of a
// row's kinds: none, "hh", "h", one 'l'-like, two of them (or 'L' with
// one), and 'L' alone. Longer classes win: "hl" is 'l'.
enum size_column : unsigned char { kPlain, kChar, kShort, kLong, kLongLong, kCapitalL, kColumns };

// How the precision bounds a text from below (the INT_MAX limit of one
// directive is known to be passed before any digit is made).
enum class floor : unsigned char {
  none,
  digits_and_two,    // "fFeEaA": the precision's digits, a digit and the radix
  alt_digits_and_one // "gG": with '#', the precision's digits and the radix
};

struct facts {
  family how = family::none;
  // The slot kind of the value by size column (SLOT_NONE for "%%").
  signed char kinds[kColumns] = {-1, -1, -1, -1, -1, -1};
  // The flags that change the text (DF_* bits, all below 0x80).
  unsigned char flags = 0;
  bool precision = false; // a precision changes the text
  floor length_floor = floor::none;
  // The 'I' flag puts the locale's output digits in it.
  constexpr bool locale_digits() const { return (flags & DF_LOCALE_DIGITS) != 0; }
};

struct row {
  char letter;
  facts f;
};

constexpr unsigned char kSignFlags = DF_PLUS | DF_SPACE;
constexpr unsigned char kPadFlags = DF_LEFT | DF_ZERO;

// Adding a conversion is a row here and a converter for its family.
inline constexpr row kRows[] = {
    {'d',
     {family::integer,
      {SLOT_INT, SLOT_SIGNED_CHAR, SLOT_SHORT, SLOT_LONG, SLOT_LONG_LONG, SLOT_LONG_LONG},
      kPadFlags | kSignFlags | DF_GROUPING | DF_LOCALE_DIGITS,
      true}},
    {'i',
     {family::integer,
      {SLOT_INT, SLOT_SIGNED_CHAR, SLOT_SHORT, SLOT_LONG, SLOT_LONG_LONG, SLOT_LONG_LONG},
      kPadFlags | kSignFlags | DF_GROUPING | DF_LOCALE_DIGITS,
      true}},
    {'u',
     {family::integer,
      {SLOT_UNSIGNED_INT, SLOT_UNSIGNED_CHAR, SLOT_UNSIGNED_SHORT, SLOT_UNSIGNED_LONG,
       SLOT_UNSIGNED_LONG_LONG, SLOT_UNSIGNED_LONG_LONG},
      kPadFlags | DF_GROUPING | DF_LOCALE_DIGITS,
      true}},
    {'o',
     {family::integer,
      {SLOT_UNSIGNED_INT, SLOT_UNSIGNED_CHAR, SLOT_UNSIGNED_SHORT, SLOT_UNSIGNED_LONG,
       SLOT_UNSIGNED_LONG_LONG, SLOT_UNSIGNED_LONG_LONG},
      kPadFlags | DF_ALT | DF_GROUPING,
      true}},
    {'x',
     {family::integer,
      {SLOT_UNSIGNED_INT, SLOT_UNSIGNED_CHAR, SLOT_UNSIGNED_SHORT, SLOT_UNSIGNED_LONG,
       SLOT_UNSIGNED_LONG_LONG, SLOT_UNSIGNED_LONG_LONG},
      kPadFlags | DF_ALT | DF_GROUPING,
      true}},
    {'X',
     {family::integer,
      {SLOT_UNSIGNED_INT, SLOT_UNSIGNED_CHAR, SLOT_UNSIGNED_SHORT, SLOT_UNSIGNED_LONG,
       SLOT_UNSIGNED_LONG_LONG, SLOT_UNSIGNED_LONG_LONG},
      kPadFlags | DF_ALT | DF_GROUPING,
      true}},
    {'n',
     {family::count,
      {SLOT_COUNT_INT, SLOT_COUNT_SIGNED_CHAR, SLOT_COUNT_SHORT, SLOT_COUNT_LONG,
       SLOT_COUNT_LONG_LONG, SLOT_COUNT_LONG_LONG}}},
    {'f',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_GROUPING | DF_LOCALE_DIGITS,
      true,
      floor::digits_and_two}},
    {'F',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_GROUPING | DF_LOCALE_DIGITS,
      true,
      floor::digits_and_two}},
    {'e',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_LOCALE_DIGITS,
      true,
      floor::digits_and_two}},
    {'E',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_LOCALE_DIGITS,
      true,
      floor::digits_and_two}},
    {'g',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_GROUPING | DF_LOCALE_DIGITS,
      true,
      floor::alt_digits_and_one}},
    {'G',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT | DF_GROUPING | DF_LOCALE_DIGITS,
      true,
      floor::alt_digits_and_one}},
    {'a',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT,
      true,
      floor::digits_and_two}},
    {'A',
     {family::floating,
      {SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_DOUBLE, SLOT_LONG_DOUBLE, SLOT_LONG_DOUBLE},
      kPadFlags | kSignFlags | DF_ALT,
      true,
      floor::digits_and_two}},
    // "%Lc" and "%Ls" are narrow: only 'l'-like modifiers widen them.
    {'c',
     {family::character,
      {SLOT_CHAR, SLOT_CHAR, SLOT_CHAR, SLOT_WIDE_CHAR, SLOT_WIDE_CHAR, SLOT_CHAR},
      DF_LEFT}},
    {'s',
     {family::string,
      {SLOT_STRING, SLOT_STRING, SLOT_STRING, SLOT_WIDE_STRING, SLOT_WIDE_STRING, SLOT_STRING},
      DF_LEFT,
      true}},
    {'C',
     {family::character,
      {SLOT_WIDE_CHAR, SLOT_WIDE_CHAR, SLOT_WIDE_CHAR, SLOT_WIDE_CHAR, SLOT_WIDE_CHAR,
       SLOT_WIDE_CHAR},
      DF_LEFT}},
    {'S',
     {family::string,
      {SLOT_WIDE_STRING, SLOT_WIDE_STRING, SLOT_WIDE_STRING, SLOT_WIDE_STRING, SLOT_WIDE_STRING,
       SLOT_WIDE_STRING},
      DF_LEFT,
      true}},
    // glibc: "(nil)", or "%#lx" with the sign flags and the precision.
    {'p',
     {family::pointer,
      {SLOT_POINTER, SLOT_POINTER, SLOT_POINTER, SLOT_POINTER, SLOT_POINTER, SLOT_POINTER},
      kPadFlags | kSignFlags,
      true}},
    {'%', {family::percent, {SLOT_NONE, SLOT_NONE, SLOT_NONE, SLOT_NONE, SLOT_NONE, SLOT_NONE}}},
};

// The rows by byte: 1 + the row's index, 0 for no conversion.
struct letter_table {
  unsigned char row[256];
  constexpr letter_table() : row() {
    for (unsigned i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
      row[static_cast<unsigned char>(kRows[i].letter)] = static_cast<unsigned char>(i + 1);
  }
};
inline constexpr letter_table kByLetter{};
inline constexpr facts kNoConversion{};

constexpr const facts &of(char letter) {
  const unsigned i = kByLetter.row[static_cast<unsigned char>(letter)];
  return i == 0 ? kNoConversion : kRows[i - 1].f;
}

// Whether C is a conversion letter: one load, where of() takes two.
constexpr bool is_conversion(char c) { return kByLetter.row[static_cast<unsigned char>(c)] != 0; }

// Every letter has its row, once; no other byte is a conversion.
constexpr bool rows_cover(const char *letters) {
  size_t n = 0;
  for (const char *c = letters; *c != '\0'; ++c, ++n)
    if (of(*c).how == family::none) return false;
  for (int b = 0; b < 256; ++b)
    if (kByLetter.row[b] != 0) {
      bool listed = false;
      for (const char *c = letters; *c != '\0'; ++c) listed |= static_cast<unsigned char>(*c) == b;
      if (!listed) return false;
    }
  for (int b = 0; b < 256; ++b)
    if (is_conversion(static_cast<char>(b)) != (of(static_cast<char>(b)).how != family::none))
      return false;
  return n == sizeof kRows / sizeof kRows[0];
}
static_assert(rows_cover("diuoxXnfFeEgGaAcsCSp%"),
              "each conversion letter has exactly one row of facts");

// Whether LETTER formats a floating-point value.
constexpr bool is_floating(char letter) { return of(letter).how == family::floating; }

} // namespace portkit::printf_conversion

#endif
