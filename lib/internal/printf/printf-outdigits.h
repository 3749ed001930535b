// Internal: the 'I' flag, the locale's own output digits.
//
// A decimal integer ("diu") or a decimal floating-point text ("fFeEgG",
// as the table of conversions says) with the 'I' flag has each ASCII digit of its text replaced by
// the locale's output digit of that value, and, where the locale maps them for output (the
// "to_outpunct" mapping), each '.' and ',' by the locale's output punctuation. Padding, whether
// blanks or the zeros of the '0' flag and of an integer's precision, stays ASCII; so do the texts
// of the other conversions.
//
// The C library measures the two families differently, and so does this
// engine: an integer's width and precision count the bytes of its
// translated digits, a floating-point text's width counts characters as
// they were before translation (so its padding is what it would be
// without the flag).
#ifndef PORTKIT_INTERNAL_PRINTF_OUTDIGITS_H
#define PORTKIT_INTERNAL_PRINTF_OUTDIGITS_H

#include <langinfo.h>
#include <limits.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

namespace portkit::printf_outdigits {

class translation {
public:
  // Reads the current locale's digits and punctuation.
  __attribute__((noinline, cold)) void read() {
    identity_ = true;
    for (int d = 0; d < 10; ++d) {
      digit_[d] = nl_langinfo(static_cast<nl_item>(_NL_CTYPE_OUTDIGIT0_MB + d));
      len_[d] = strlen(digit_[d]);
      if (len_[d] != 1 || digit_[d][0] != '0' + d) identity_ = false;
    }
    const wctrans_t map = wctrans("to_outpunct");
    mapped_ = map != 0;
    if (mapped_) {
      punct(towctrans(L'.', map), ".", decimal_, decimal_len_);
      punct(towctrans(L',', map), ",", thousands_, thousands_len_);
      if (decimal_len_ != 1 || decimal_[0] != '.' || thousands_len_ != 1 || thousands_[0] != ',')
        identity_ = false;
    }
  }

  // Whether the translation leaves every text as it is (the C locale and
  // most others): the flag then changes nothing.
  bool identity() const { return identity_; }

  // The length of the N bytes at S once translated; past INT_MAX, some
  // length past it (no text of one directive is that long).
  size_t length(const char *s, size_t n) const {
    size_t len = 0;
    for (size_t i = 0; i < n && len <= static_cast<size_t>(INT_MAX); ++i) len += length_of(s[i]);
    return len;
  }
  // Writes the N bytes at S translated at Q; returns the end.
  char *write(const char *s, size_t n, char *q) const {
    for (size_t i = 0; i < n; ++i) {
      const char c = s[i];
      const char *text;
      size_t len;
      if (c >= '0' && c <= '9') {
        text = digit_[c - '0'];
        len = len_[c - '0'];
      } else if (mapped_ && (c == '.' || c == ',')) {
        text = c == '.' ? decimal_ : thousands_;
        len = c == '.' ? decimal_len_ : thousands_len_;
      } else {
        *q++ = c;
        continue;
      }
      memcpy(q, text, len);
      q += len;
    }
    return q;
  }

private:
  size_t length_of(char c) const {
    if (c >= '0' && c <= '9') return len_[c - '0'];
    if (mapped_ && c == '.') return decimal_len_;
    if (mapped_ && c == ',') return thousands_len_;
    return 1;
  }
  // The multibyte text of the mapped punctuation W; FALLBACK when the
  // locale's character set cannot hold it.
  static void punct(wint_t w, const char *fallback, char *text, size_t &len) {
    mbstate_t state;
    memset(&state, 0, sizeof state);
    const size_t n = wcrtomb(text, static_cast<wchar_t>(w), &state);
    if (n == static_cast<size_t>(-1) || n == 0) {
      text[0] = fallback[0];
      len = 1;
    } else {
      len = n;
    }
  }

  const char *digit_[10];
  size_t len_[10];
  // Set by read(), before any use: the engine makes one per call and
  // reads it only for a directive with the 'I' flag.
  char decimal_[MB_LEN_MAX];
  size_t decimal_len_;
  char thousands_[MB_LEN_MAX];
  size_t thousands_len_;
  bool mapped_;
  bool identity_;
};

// A text translated: on the stack when short, on the heap otherwise.
class text {
public:
  text() = default;
  ~text() {
    if (data_ != stack_) free(data_);
  }
  text(const text &) = delete;
  text &operator=(const text &) = delete;

  // Room for N bytes; null when it cannot be had.
  char *reserve(size_t n) {
    if (n <= sizeof stack_) return data_;
    char *block = static_cast<char *>(malloc(n));
    if (block == nullptr) return nullptr;
    if (data_ != stack_) free(data_);
    data_ = block;
    return data_;
  }
  char *data() const { return data_; }

private:
  char stack_[256];
  char *data_ = stack_;
};

} // namespace portkit::printf_outdigits

#endif
