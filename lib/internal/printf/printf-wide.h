// Internal: wide characters and strings ("%lc", "%ls") in the multibyte
// encoding of the current locale.
//
// glibc converts "%lc" with wcrtomb from the initial state, and "%ls"
// with wcsrtombs: a precision bounds the bytes, and a character whose
// bytes do not fit in what is left of it ends the text; a character the
// encoding cannot represent fails the call (EILSEQ) if the conversion
// reaches it. The engine does the same: UTF-8 it encodes itself, with
// glibc's rules (anything up to 0x7FFFFFFF in up to six bytes but the
// surrogates; a character is looked at only while a byte of the precision
// is left, and refused before it is found too long to fit); in an encoding
// that holds ASCII as single bytes it copies text that is all ASCII; the
// rest goes to the C library's own wcrtomb and wcsrtombs.
//
// The encoding is learnt from one reading of the locale's codeset name,
// which alone selects the C library's converter: a locale switched by
// another thread meanwhile leaves the call as it would have been wholly
// before the switch.
#ifndef PORTKIT_INTERNAL_PRINTF_WIDE_H
#define PORTKIT_INTERNAL_PRINTF_WIDE_H

#include <errno.h>
#include <langinfo.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace portkit::printf_wide {

// The fast paths read a wide character as its UCS-4 value, as glibc keeps
// it on every target (signed on some, unsigned on others).
static_assert(sizeof(wchar_t) == 4, "wide characters are UCS-4 values here");

enum class charset : unsigned char {
  utf8,
  ascii, // each ASCII character one byte of its own value, from the initial state on
  other,
};

// Codesets of the C library's converters in which an ASCII character from
// the initial state is its own byte and leaves the state initial: ASCII
// itself, the ISO 8859 and KOI8 families, the Windows code pages 1250 to
// 1258, and the EUC and GB encodings. Anything else (UTF-7, whose '+' is
// two bytes, TCVN and VISCII, which spend C0 controls on letters, Shift
// JIS, EBCDIC) takes the C library's conversion.
inline bool holds_ascii(const char *codeset) {
  static constexpr const char *kExact[] = {"ANSI_X3.4-1968", "KOI8-R", "KOI8-U", "EUC-JP", "EUC-KR",
                                           "EUC-TW",         "GB2312", "GBK",    "GB18030"};
  for (const char *name : kExact) // the first byte tells most names apart without a call
    if (codeset[0] == name[0] && strcmp(codeset, name) == 0) return true;
  if (strncmp(codeset, "ISO-8859-", 9) == 0) return codeset[9] >= '1' && codeset[9] <= '9';
  return strncmp(codeset, "CP125", 5) == 0 && codeset[5] >= '0' && codeset[5] <= '8' &&
         codeset[6] == '\0';
}

inline charset classify(const char *codeset) {
  if (codeset[0] == 'U' && strcmp(codeset, "UTF-8") == 0) return charset::utf8;
  return holds_ascii(codeset) ? charset::ascii : charset::other;
}

// The encoding, asked once per call when a wide directive first needs it.
class charset_env {
public:
  charset kind() {
    if (state_ < 0) state_ = static_cast<signed char>(classify(nl_langinfo(CODESET)));
    return static_cast<charset>(state_);
  }

private:
  signed char state_ = -1;
};

// The bytes of C in glibc's UTF-8: 1 to 6, or 0 for a surrogate or a value
// above 0x7FFFFFFF (WEOF among them).
inline unsigned utf8_length(uint32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return (c & 0xFFFFF800u) == 0xD800 ? 0 : 3;
  if (c < 0x200000) return 4;
  if (c < 0x4000000) return 5;
  return c <= 0x7FFFFFFF ? 6 : 0;
}

// Writes the N bytes (utf8_length) of C at Q; returns the end.
inline char *put_utf8(char *q, uint32_t c, unsigned n) {
  if (n == 1) {
    *q = static_cast<char>(c);
    return q + 1;
  }
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  for (unsigned i = n - 1; i > 0; --i) {
    q[i] = static_cast<char>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  q[0] = static_cast<char>(kLead[n] | c);
  return q + n;
}

// The most bytes one character takes in any encoding.
inline constexpr size_t kCharBytes = MB_LEN_MAX;

// "%lc" of C into BUF (kCharBytes): the byte count, or -1 with errno EILSEQ.
inline long wide_char(charset cs, wint_t c, char *buf) {
  const uint32_t u = static_cast<uint32_t>(c);
  if (cs == charset::utf8) {
    const unsigned n = utf8_length(u);
    if (n == 0) return -1;
    put_utf8(buf, u, n);
    return n;
  }
  if (cs == charset::ascii && u < 0x80) {
    buf[0] = static_cast<char>(u);
    return 1;
  }
  mbstate_t state;
  memset(&state, 0, sizeof state);
  const size_t n = wcrtomb(buf, static_cast<wchar_t>(c), &state);
  return n == static_cast<size_t>(-1) ? -1 : static_cast<long>(n);
}

// What the first look at a wide string found.
struct measure {
  size_t bytes = 0;  // its text's length
  size_t chars = 0;  // the characters that make it, for the fast paths
  int err = 0;       // EILSEQ
  bool slow = false; // the C library converts it
};

// The text of S bounded by LIMIT bytes (SIZE_MAX for no precision), in
// the encodings the engine writes itself; SLOW otherwise.
inline measure measure_fast(charset cs, const wchar_t *s, size_t limit) {
  measure m;
  if (cs == charset::other) {
    m.slow = true;
    return m;
  }
  size_t i = 0;
  // ASCII first: most text is, and it is all that the ascii class takes.
  while (i < limit && static_cast<uint32_t>(s[i]) - 1 < 0x7F) ++i;
  m.bytes = i;
  if (i == limit || s[i] == 0) {
    m.chars = i;
    return m;
  }
  if (cs == charset::ascii) {
    m.slow = true;
    return m;
  }
  for (size_t left = limit - i; left != 0; ++i) {
    const uint32_t c = static_cast<uint32_t>(s[i]);
    if (c == 0) break;
    const unsigned n = utf8_length(c);
    if (n == 0) {
      m.err = EILSEQ;
      return m;
    }
    if (n > left) break;
    left -= n;
    m.bytes += n;
  }
  m.chars = i;
  return m;
}

// Writes the M.bytes bytes of the first M.chars characters of S at Q.
inline void write_fast(const wchar_t *s, const measure &m, char *q) {
  if (m.bytes == m.chars) { // ASCII
    for (size_t i = 0; i < m.chars; ++i) q[i] = static_cast<char>(s[i]);
    return;
  }
  for (size_t i = 0; i < m.chars; ++i) {
    const uint32_t c = static_cast<uint32_t>(s[i]);
    q = put_utf8(q, c, utf8_length(c));
  }
}

// The C library's conversion of S bounded by LIMIT bytes, as glibc's "%ls"
// makes it with one wcsrtombs call, in pieces: BUF (SIZE bytes, at least
// kCharBytes) first, a heap block as it fills. Each piece has at least a
// character's room unless the limit has less left, so a character stops
// the text only where one call with the whole limit would stop it.
class slow_text {
public:
  slow_text(char *buf, size_t size) : data_(buf), stack_(buf), capacity_(size) {}
  ~slow_text() {
    if (data_ != stack_) free(data_);
  }
  slow_text(const slow_text &) = delete;
  slow_text &operator=(const slow_text &) = delete;

  const char *data() const { return data_; }
  size_t length() const { return length_; }

  // 0, EILSEQ or ENOMEM.
  int convert(const wchar_t *s, size_t limit) {
    mbstate_t state;
    memset(&state, 0, sizeof state);
    while (s != nullptr && length_ < limit) {
      const size_t left = limit - length_;
      if (capacity_ - length_ < kCharBytes && capacity_ - length_ < left && !grow()) return ENOMEM;
      const size_t room = capacity_ - length_ < left ? capacity_ - length_ : left;
      const wchar_t *const before = s;
      const size_t n = wcsrtombs(data_ + length_, &s, room, &state);
      if (n == static_cast<size_t>(-1)) return EILSEQ;
      length_ += n;
      // Nothing taken with a character's room, or the limit's last bytes:
      // the next character does not fit.
      if (s == before && n == 0 && (room == left || room >= kCharBytes)) break;
      if (s != nullptr && n < room && room == left) break;
    }
    return 0;
  }

private:
  bool grow() {
    const size_t capacity = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
    if (capacity == capacity_) return false;
    char *grown;
    if (data_ == stack_) {
      grown = static_cast<char *>(malloc(capacity));
      if (grown != nullptr) memcpy(grown, data_, length_);
    } else {
      grown = static_cast<char *>(realloc(data_, capacity));
    }
    if (grown == nullptr) return false;
    data_ = grown;
    capacity_ = capacity;
    return true;
  }

  char *data_;
  char *const stack_;
  size_t capacity_;
  size_t length_ = 0;
};

} // namespace portkit::printf_wide

#endif
