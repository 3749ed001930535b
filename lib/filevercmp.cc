#include "filevercmp.h"

#include <stddef.h>
#include <string.h>

namespace {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the start of the trailing suffix of the name at *P (the longest
// tail of groups '.', letter or '~', then letters, digits and '~'), or null
// when there is none, and leaves *P at the terminating NUL. A '.' followed by
// a digit ends any candidate, so a version number is never a suffix.
const char *match_suffix(const char **p) {
  const char *match = nullptr;
  bool after_dot = false;
  for (; **p != '\0'; ++*p) {
    const unsigned char c = static_cast<unsigned char>(**p);
    if (after_dot) {
      after_dot = false;
      if (!(is_alpha(c) || c == '~')) match = nullptr;
    } else if (c == '.') {
      after_dot = true;
      if (match == nullptr) match = *p;
    } else if (!(is_alpha(c) || is_digit(c) || c == '~')) {
      match = nullptr;
    }
  }
  return match;
}

// The weight of a byte in the non-digit part: '~' first, then the end of
// the prefix and digits, then letters, then every other byte.
constexpr int weight(unsigned char c) {
  return is_digit(c) ? 0 : is_alpha(c) ? c : c == '~' ? -1 : c + 256;
}

// A weight per byte value, so the inner loop is a load rather than a chain
// of class tests.
constexpr struct weight_table {
  int w[256];
  constexpr weight_table() : w() {
    for (int c = 0; c < 256; ++c) w[c] = weight(static_cast<unsigned char>(c));
  }
} kWeight;

// Version comparison of S1[0, LEN1) and S2[0, LEN2).
int verrevcmp(const unsigned char *s1, size_t len1, const unsigned char *s2, size_t len2) {
  size_t i = 0, j = 0;
  while (i < len1 || j < len2) {
    while ((i < len1 && !is_digit(s1[i])) || (j < len2 && !is_digit(s2[j]))) {
      const int w1 = i < len1 ? kWeight.w[s1[i]] : 0;
      const int w2 = j < len2 ? kWeight.w[s2[j]] : 0;
      if (w1 != w2) return w1 - w2;
      ++i;
      ++j;
    }
    while (i < len1 && s1[i] == '0') ++i;
    while (j < len2 && s2[j] == '0') ++j;
    int first_diff = 0;
    while (i < len1 && j < len2 && is_digit(s1[i]) && is_digit(s2[j])) {
      if (first_diff == 0) first_diff = s1[i] - s2[j];
      ++i;
      ++j;
    }
    if (i < len1 && is_digit(s1[i])) return 1;
    if (j < len2 && is_digit(s2[j])) return -1;
    if (first_diff != 0) return first_diff;
  }
  return 0;
}

} // namespace

int filevercmp(const char *a, const char *b) {
  const int simple = strcmp(a, b);
  if (simple == 0) return 0;

  if (*a == '\0') return -1;
  if (*b == '\0') return 1;
  if (strcmp(a, ".") == 0) return -1;
  if (strcmp(b, ".") == 0) return 1;
  if (strcmp(a, "..") == 0) return -1;
  if (strcmp(b, "..") == 0) return 1;

  if (*a == '.' && *b != '.') return -1;
  if (*a != '.' && *b == '.') return 1;
  if (*a == '.' && *b == '.') {
    ++a;
    ++b;
  }

  const char *a_end = a;
  const char *b_end = b;
  const char *a_suffix = match_suffix(&a_end);
  const char *b_suffix = match_suffix(&b_end);
  size_t a_len = static_cast<size_t>((a_suffix != nullptr ? a_suffix : a_end) - a);
  size_t b_len = static_cast<size_t>((b_suffix != nullptr ? b_suffix : b_end) - b);

  // Names that differ only in their suffixes ("a.b~" and "a.b") are compared
  // on their whole text, so the suffixes themselves decide.
  if ((a_suffix != nullptr || b_suffix != nullptr) && a_len == b_len &&
      memcmp(a, b, a_len) == 0) {
    a_len = static_cast<size_t>(a_end - a);
    b_len = static_cast<size_t>(b_end - b);
  }

  const int result = verrevcmp(reinterpret_cast<const unsigned char *>(a), a_len,
                               reinterpret_cast<const unsigned char *>(b), b_len);
  return result != 0 ? result : simple;
}
