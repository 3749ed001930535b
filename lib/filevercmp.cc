#include "filevercmp.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <optional>

namespace {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The weight of a byte in the non-digit part of the version comparison:
// '~' first, then the end of the prefix and digits, then letters, then
// every other byte.
constexpr int weight(unsigned char c) {
  return is_digit(c) ? 0 : is_alpha(c) ? c : c == '~' ? -1 : c + 256;
}

// Byte classes of the suffix scan.
enum class cls : uint8_t { other, digit, alpha_tilde, dot };

constexpr cls classify(unsigned char c) {
  return c == '.'                    ? cls::dot
         : is_digit(c)               ? cls::digit
         : (is_alpha(c) || c == '~') ? cls::alpha_tilde
                                     : cls::other;
}

// Per-byte tables, so the loops below are loads rather than chains of
// class tests.
constexpr struct tables {
  int weight[256];
  cls klass[256];
  // 1 for a byte that is neither a digit, nor a '.', nor NUL.
  unsigned char plain[256];
  constexpr tables() : weight(), klass(), plain() {
    for (int c = 0; c < 256; ++c) {
      weight[c] = ::weight(static_cast<unsigned char>(c));
      klass[c] = classify(static_cast<unsigned char>(c));
      plain[c] = c != 0 && c != '.' && !is_digit(static_cast<unsigned char>(c));
    }
  }
} kTables;

bool is_suffix_char(unsigned char c) {
  return kTables.klass[c] == cls::alpha_tilde || kTables.klass[c] == cls::digit;
}

// The start of the suffix of S[START, END), or END when there is none.
// Scanned forward, the suffix is where the
// last candidate begins: a candidate starts at a '.' and is dropped by a
// '.' not followed by a letter or '~' (that following byte is consumed,
// even when it is a '.') and by any byte other than letters, digits, '~'
// and '.'. So it is the longest tail of groups '.', a letter or '~', then
// letters, digits and '~' (a '.' that ends the name counts as a group), a
// version number is never part of it, and it does not begin at a '.' that
// a '.' before it consumed.
//
// Found here from the end, so that only the tail is read.
size_t match_suffix(const unsigned char *s, size_t start, size_t end) {
  size_t first = end; // first group of the longest tail
  if (end > start && s[end - 1] == '.') first = end - 1;
  for (;;) {
    size_t j = first;
    while (j > start && is_suffix_char(s[j - 1])) --j;
    if (j == first || j == start || s[j - 1] != '.' || kTables.klass[s[j]] != cls::alpha_tilde)
      break;
    first = j - 1;
  }
  if (first == end) return end;
  // In a run of dots every second one is consumed by the one before it.
  size_t k = first;
  while (k > start && s[k - 1] == '.') --k;
  if ((first - k) % 2 == 0) return first;
  // This one is consumed: the suffix begins with the next group, if any.
  size_t next = first + 1;
  while (next < end && s[next] != '.') ++next;
  return next;
}

// How a version walk knows where a side ends: at a length (a prefix), or
// at the terminating NUL (the whole name).
struct up_to {
  size_t len;
  bool in(const unsigned char *, size_t i) const { return i < len; }
};
struct to_nul {
  bool in(const unsigned char *s, size_t i) const { return s[i] != '\0'; }
};

// Version comparison of S1 and S2 from positions I and J, which it leaves
// where the decision fell: every byte it looked at lies before them or at
// them. BY_DIGITS tells whether a digit run decided; the bytes at I and J
// were then only asked whether they are digits.
template <class End1, class End2>
int verrevcmp(const unsigned char *s1, End1 e1, const unsigned char *s2, End2 e2, size_t &i,
              size_t &j, bool &by_digits) {
  by_digits = false;
  while (e1.in(s1, i) || e2.in(s2, j)) {
    while ((e1.in(s1, i) && !is_digit(s1[i])) || (e2.in(s2, j) && !is_digit(s2[j]))) {
      const int w1 = e1.in(s1, i) ? kTables.weight[s1[i]] : 0;
      const int w2 = e2.in(s2, j) ? kTables.weight[s2[j]] : 0;
      if (w1 != w2) return w1 - w2;
      ++i;
      ++j;
    }
    while (e1.in(s1, i) && s1[i] == '0') ++i;
    while (e2.in(s2, j) && s2[j] == '0') ++j;
    int first_diff = 0;
    while (e1.in(s1, i) && e2.in(s2, j) && is_digit(s1[i]) && is_digit(s2[j])) {
      if (first_diff == 0) first_diff = s1[i] - s2[j];
      ++i;
      ++j;
    }
    by_digits = true;
    if (e1.in(s1, i) && is_digit(s1[i])) return 1;
    if (e2.in(s2, j) && is_digit(s2[j])) return -1;
    if (first_diff != 0) return first_diff;
    by_digits = false;
  }
  return 0;
}

// Whether a suffix (made of letters, digits, '~' and '.') surely begins
// after P in S, S[P] not being the terminator. A suffix never holds a
// break: a byte other than those, or a '.' followed by anything but a
// letter or '~'; and it begins at a '.' after the last break. So it begins
// after P when there is no '.' between the last break before P and P, or
// when there is a break at P or after it.
bool is_break(const unsigned char *s, size_t p) {
  const cls k = kTables.klass[s[p]];
  return k == cls::other ||
         (k == cls::dot && s[p + 1] != '\0' && kTables.klass[s[p + 1]] != cls::alpha_tilde);
}

// The backward half over S[LO, END): 1 when a break comes before any '.'
// (going down), 0 when a '.' that is no break does, -1 when neither.
int back_from(const unsigned char *s, size_t lo, size_t end) {
  for (size_t q = end; q-- > lo;) {
    if (kTables.klass[s[q]] == cls::other) return 1;
    if (s[q] == '.') return is_break(s, q) ? 1 : 0;
  }
  return -1;
}

bool break_from(const unsigned char *s, size_t p) {
  for (; s[p] != '\0'; ++p)
    if (is_break(s, p)) return true;
  return false;
}

// Answers the question above for both names, whose bytes before DIFF are
// the same: the backward half over the common bytes is done once.
class suffix_proof {
public:
  suffix_proof(size_t start, size_t diff) : start_(start), diff_(diff) {}
  bool after(const unsigned char *s, size_t p) {
    int v;
    // Up to DIFF - 1 the answer depends on this name (is_break there looks
    // at the byte at DIFF); below, on the common bytes.
    const size_t own = diff_ > start_ ? diff_ - 1 : start_;
    if (p + 1 > own) {
      v = back_from(s, own, p + 1);
      if (v < 0 && own > start_) {
        if (common_ == kUnknown) common_ = back_from(s, start_, own);
        v = common_;
      }
    } else {
      v = back_from(s, start_, p + 1);
    }
    return v != 0 || break_from(s, p);
  }

private:
  static constexpr int kUnknown = 2;
  size_t start_, diff_;
  int common_ = kUnknown;
};

bool is_dot(const unsigned char *s) { return s[0] == '.' && s[1] == '\0'; }
bool is_dotdot(const unsigned char *s) { return s[0] == '.' && s[1] == '.' && s[2] == '\0'; }

// Most names are decided without their suffixes: the result of the walk
// over the whole names from FROM, when each side's suffix provably begins
// after the last byte that walk looked at, for then the walk over the
// prefixes would have seen the same bytes and decided the same way (and the
// prefixes differ, so the whole-name rule does not apply); empty when that
// cannot be shown. The bytes of S1 and S2 before DIFF are the same.
std::optional<int> decided_before_suffixes(const unsigned char *s1, const unsigned char *s2,
                                           size_t start, size_t diff, size_t from) {
  size_t i = from, j = from;
  bool by_digits = false;
  int result;
  if (from == diff && !is_digit(s1[diff]) && !is_digit(s2[diff])) {
    // Two different non-digits (or one and the end) outside a number:
    // their weights differ and decide.
    result = (s1[diff] != '\0' ? kTables.weight[s1[diff]] : 0) -
             (s2[diff] != '\0' ? kTables.weight[s2[diff]] : 0);
  } else {
    result = verrevcmp(s1, to_nul{}, s2, to_nul{}, i, j, by_digits);
  }
  // The last byte of each side that counted: the one at the stop, unless
  // that is the terminator or a non-digit that ended a deciding digit run
  // (a suffix beginning there would have ended the run too). It lies at or
  // after START, the names being neither empty nor ".".
  const size_t last1 = s1[i] == '\0' || (by_digits && !is_digit(s1[i])) ? i - 1 : i;
  const size_t last2 = s2[j] == '\0' || (by_digits && !is_digit(s2[j])) ? j - 1 : j;
  suffix_proof proof(start, diff);
  if (!proof.after(s1, last1) || !proof.after(s2, last2)) return std::nullopt;
  return result != 0 ? result : s1[diff] - s2[diff];
}

// Everything after the first difference that the fast way below leaves
// open. The bytes of S1 and S2 before DIFF are the same, and FROM is where
// the version walk may begin.
[[gnu::noinline]] int compare_rest(const unsigned char *s1, const unsigned char *s2, size_t start,
                                   size_t diff, size_t from) {
  if (const std::optional<int> result = decided_before_suffixes(s1, s2, start, diff, from))
    return *result;

  const size_t end1 = diff + strlen(reinterpret_cast<const char *>(s1 + diff));
  const size_t end2 = diff + strlen(reinterpret_cast<const char *>(s2 + diff));
  const size_t suffix1 = match_suffix(s1, start, end1);
  const size_t suffix2 = match_suffix(s2, start, end2);
  size_t len1 = suffix1, len2 = suffix2;

  // Names that differ only in their suffixes ("a.b~" and "a.b") are compared
  // on their whole text, so the suffixes themselves decide.
  if ((suffix1 != end1 || suffix2 != end2) && len1 == len2 && len1 <= diff) {
    len1 = end1;
    len2 = end2;
  }

  from = diff < len1 ? diff : len1;
  if (len2 < from) from = len2;
  while (from > start && is_digit(s1[from - 1])) --from;

  size_t i = from, j = from;
  bool by_digits;
  const int result = verrevcmp(s1, up_to{len1}, s2, up_to{len2}, i, j, by_digits);
  return result != 0 ? result : s1[diff] - s2[diff];
}

// Whether the suffix scan of S from START has no candidate at AT: no '.'
// comes before AT, or the last one is followed by a digit before AT, which
// drops any candidate (and no later '.' starts one). Short, where it is
// asked.
inline bool no_candidate_at(const unsigned char *s, size_t start, size_t at) {
  for (size_t k = at; k-- > start;)
    if (s[k] == '.') return k + 1 < at && is_digit(s[k + 1]);
  return true;
}

// Whether the byte at S[AT] starts no candidate that outlives it: it is no
// '.', or a digit follows it.
inline bool starts_none(const unsigned char *s, size_t at) {
  return s[at] != '.' || is_digit(s[at + 1]);
}

// The comparison of two names from START, where both are neither empty
// nor "." nor "..", and hidden names have lost their leading '.'. Kept
// small, so that the commonest cases pay for no more than they use.
inline int compare_from(const unsigned char *s1, const unsigned char *s2, size_t start) {
  size_t diff = start;
  for (;;) {
    const unsigned char c = s1[diff];
    if (c != s2[diff]) break;
    if (c == '\0') return 0;
    ++diff;
  }

  // Most names that differ in a non-digit are decided by it, which needs
  // no suffix: when the suffix scan has no candidate at the difference and
  // neither byte there starts one, both suffixes begin after it, so both
  // prefixes reach it; the walk over them sees the same bytes up to it (a
  // digit run ending there has the same value on both sides) and then two
  // different non-digits, whose weights differ.
  const unsigned char c1 = s1[diff], c2 = s2[diff];
  if (!is_digit(c1) && !is_digit(c2) && starts_none(s1, diff) && starts_none(s2, diff) &&
      no_candidate_at(s1, start, diff))
    return (c1 != '\0' ? kTables.weight[c1] : 0) - (c2 != '\0' ? kTables.weight[c2] : 0);

  // The version walk may begin at the start of the digit run (if any) that
  // reaches the first difference: before it the names are identical, and a
  // non-digit leaves the walk as it would be at its start.
  size_t from = diff;
  while (from > start && is_digit(s1[from - 1])) --from;

  // The commonest case, a number that differs in value ("foo-1.9" and
  // "foo-1.10"), is settled by the two digit runs alone. A suffix cannot
  // take any of the digits: none begins inside a run, and no candidate
  // reaches into it from before, as the byte in front of the run (the same
  // in both names) is a break, a '.' that a digit follows, or the start.
  // Only a letter or '~' there could carry a candidate ("x.rc1"), unless
  // the scan has none there ("1.2rc1"); "x.rc1" takes the general way.
  if (is_digit(s1[from]) && is_digit(s2[from]) &&
      (from == start || kTables.klass[s1[from - 1]] != cls::alpha_tilde ||
       no_candidate_at(s1, start, from))) {
    size_t i = from, j = from;
    while (s1[i] == '0') ++i;
    while (s2[j] == '0') ++j;
    int first_diff = 0;
    for (; is_digit(s1[i]) && is_digit(s2[j]); ++i, ++j)
      if (first_diff == 0) first_diff = s1[i] - s2[j];
    if (is_digit(s1[i])) return 1;
    if (is_digit(s2[j])) return -1;
    if (first_diff != 0) return first_diff;
  }
  return compare_rest(s1, s2, start, diff, from);
}

// The names that sort first, each only against a different name, and
// hidden names.
[[gnu::noinline]] int compare_lead(const unsigned char *s1, const unsigned char *s2) {
  // A hidden name (or "." or "..") against one that is neither hidden nor
  // empty sorts first.
  if ((*s1 == '.') != (*s2 == '.') && *s1 != '\0' && *s2 != '\0') return *s1 == '.' ? -1 : 1;
  if (*s1 == '\0') return *s2 == '\0' ? 0 : -1;
  if (*s2 == '\0') return 1;
  if (is_dot(s1)) return is_dot(s2) ? 0 : -1;
  if (is_dot(s2)) return 1;
  if (is_dotdot(s1)) return is_dotdot(s2) ? 0 : -1;
  if (is_dotdot(s2)) return 1;
  if ((*s1 == '.') != (*s2 == '.')) return *s1 == '.' ? -1 : 1;
  // Hidden names compare without their leading '.'.
  return compare_from(s1, s2, 1);
}

} // namespace

int filevercmp(const char *a, const char *b) {
  const auto *s1 = reinterpret_cast<const unsigned char *>(a);
  const auto *s2 = reinterpret_cast<const unsigned char *>(b);
  // Names that differ at their first byte, neither of them a digit, a '.'
  // or the end, are decided by the weights of those bytes (as
  // compare_from decides them): most names compared at random are.
  const unsigned char c1 = *s1, c2 = *s2;
  if (c1 != c2 && (kTables.plain[c1] & kTables.plain[c2]))
    return kTables.weight[c1] - kTables.weight[c2];
  if (*s1 == '\0' || *s1 == '.' || *s2 == '\0' || *s2 == '.') return compare_lead(s1, s2);
  return compare_from(s1, s2, 0);
}
