// Builds a positional format and a fixed argument list from the input,
// runs vasnprintf and glibc's snprintf, and requires the same result
// wherever the two are meant to agree.
//
// Input: a header of argument values and of the conversion each position
// takes, then four bytes per directive. Every directive names its
// arguments by position, so the argument list is always the same thirteen
// values; a trailing part names each position once more, so no position is
// left out. In the sequential shape (a header bit) the format has no
// positions: the thirteen values in order, each directive with flags,
// width and precision from the input, literal text and "%%" between them,
// which the engine takes in one pass up to the first directive it hands
// to the C library, and then starts again; positions after them, naming
// the same arguments, make it start again there too, and a "%n" before
// them must store the count of the bytes before it.
#include <portkit/isnanl.h>
#include <portkit/vasnprintf.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>

#include "../tests/support/printf-call.h"

namespace {

struct reader {
  const uint8_t *p;
  size_t n;
  template <class T> T take() {
    T v{};
    const size_t k = n < sizeof(T) ? n : sizeof(T);
    memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  uint8_t byte() { return take<uint8_t>(); }
};

struct args {
  int small[2];   // positions 1-2: also '*' widths and precisions
  int i[2];       // 3-4
  long l[2];      // 5-6
  long long ll;   // 7
  double d[2];    // 8-9
  long double ld; // 10
  char s[17];     // 11
  wchar_t ws[9];  // 12
  void *p;        // 13
};

const char *const kIntConv[] = {"d",   "i",  "o",   "u", "x",  "X", "hd",
                                "hhd", "hu", "hhx", "c", "lc", "C"};
const char *const kLongConv[] = {"ld", "li", "lo", "lu", "lx", "lX", "jd", "zu", "td", "Zx"};
// No "Ld" here: glibc's positional path reads an 'L' integer as 0 (its
// sequential path and this library read a long long); the unit tests
// compare "%Ld" with glibc's sequential path instead.
const char *const kLongLongConv[] = {"lld", "llu", "llx", "lli", "llX", "llo"};
const char *const kFloatConv[] = {"f", "F", "e", "E", "g", "G", "a", "A"};
const char *const kFlagChars = "-+ #0'I";

template <size_t N> const char *pick(const char *const (&table)[N], uint8_t b) {
  return table[b % N];
}

// One position may be named by several directives only with one type of
// conversion (a signed and an unsigned one differ), so each position gets
// its conversion once, from the header.
struct conversions {
  std::string of[14]; // index: position
  void choose(reader &in) {
    for (int k = 1; k <= 2; ++k) of[k] = in.byte() & 1 ? "i" : "d"; // also '*' arguments
    for (int k = 3; k <= 4; ++k) of[k] = pick(kIntConv, in.byte());
    for (int k = 5; k <= 6; ++k) of[k] = pick(kLongConv, in.byte());
    of[7] = pick(kLongLongConv, in.byte());
    for (int k = 8; k <= 9; ++k) {
      const uint8_t b = in.byte();
      of[k] = std::string(b & 0x80 ? "l" : "") + pick(kFloatConv, b);
    }
    const uint8_t b = in.byte();
    of[10] = std::string(b & 0x80 ? "ll" : "L") + pick(kFloatConv, b);
    of[11] = "s";
    of[12] = in.byte() & 1 ? "S" : "ls";
    of[13] = "p";
  }
};

template <class... A> bool append_glibc(std::string &out, const std::string &fmt, A... args) {
  const int n = snprintf(nullptr, 0, fmt.c_str(), args...);
  if (n < 0) return false;
  std::string s(static_cast<size_t>(n) + 1, '\0');
  snprintf(s.data(), s.size(), fmt.c_str(), args...);
  out.append(s.data(), static_cast<size_t>(n));
  return true;
}

// glibc's text for one sequential directive FMT whose '*' arguments are
// STARS, with the value at POSITION.
template <class... S>
bool reference_value(std::string &out, const std::string &fmt, const args &a, int position,
                     S... stars) {
  switch (position) {
  case 1:
  case 2: return append_glibc(out, fmt, stars..., a.small[position - 1]);
  case 3:
  case 4: return append_glibc(out, fmt, stars..., a.i[position - 3]);
  case 5:
  case 6: return append_glibc(out, fmt, stars..., a.l[position - 5]);
  case 7: return append_glibc(out, fmt, stars..., a.ll);
  case 8:
  case 9: return append_glibc(out, fmt, stars..., a.d[position - 8]);
  case 10: return append_glibc(out, fmt, stars..., a.ld);
  case 11: return append_glibc(out, fmt, stars..., a.s);
  case 12: return append_glibc(out, fmt, stars..., a.ws);
  default: return append_glibc(out, fmt, stars..., a.p);
  }
}

// Adds one directive to FMT (positional, for this library) and its text to
// REF (glibc, one sequential directive at a time: glibc's own positional
// path has quirks of its own, such as "%1$Ld" reading 0 and a negative '*'
// width keeping the '0' flag). Returns false when glibc fails on it.
bool directive(std::string &fmt, std::string &ref, reader &in, const conversions &conv,
               const args &a) {
  const uint8_t what = in.byte(), flags = in.byte(), width = in.byte(), precision = in.byte();
  if (what % 16 == 0) {
    fmt += "%%";
    ref += '%';
    return true;
  }
  if (what % 16 == 1) {
    fmt += "lit ";
    ref += "lit ";
    return true;
  }
  const int position = 1 + what % 13;
  std::string spec;
  for (int b = 0; b < 7; ++b)
    if (flags & (1 << b)) spec += kFlagChars[b];
  fmt += '%' + std::to_string(position) + '$' + spec;
  std::string seq = '%' + spec;
  int stars[2], n_stars = 0;
  if (width & 0x80) {
    fmt += "*" + std::to_string(1 + (width & 1)) + "$";
    seq += '*';
    stars[n_stars++] = a.small[width & 1];
  } else if (width & 0x40) {
    fmt += std::to_string(width & 0x3F);
    seq += std::to_string(width & 0x3F);
  }
  std::string prec;
  if (precision & 0x80) {
    fmt += ".*" + std::to_string(1 + (precision & 1)) + "$";
    seq += ".*";
    stars[n_stars++] = a.small[precision & 1];
  } else if (precision & 0x40) {
    prec = "." + std::to_string(precision % 40);
  } else if (precision & 0x20) {
    prec = ".";
  }
  fmt += prec + conv.of[position];
  seq += prec + conv.of[position];
  switch (n_stars) {
  case 0: return reference_value(ref, seq, a, position);
  case 1: return reference_value(ref, seq, a, position, stars[0]);
  default: return reference_value(ref, seq, a, position, stars[0], stars[1]);
  }
}

// The sequential shape: directive K takes position K, in order, with no
// '*' (which would take an argument of its own). glibc's sequential path
// is the reference, for the whole format at once.
std::string sequential(reader &in, const conversions &conv) {
  std::string fmt;
  for (int k = 1; k <= 13; ++k) {
    const uint8_t what = in.byte(), flags = in.byte(), width = in.byte(), precision = in.byte();
    if (what & 1) fmt += "lit ";
    if (what & 2) fmt += "%%";
    fmt += '%';
    for (int b = 0; b < 7; ++b)
      if (flags & (1 << b)) fmt += kFlagChars[b];
    if (width & 0x40) fmt += std::to_string(width & 0x3F);
    if (precision & 0x40)
      fmt += "." + std::to_string(precision % 40);
    else if (precision & 0x20)
      fmt += ".";
    fmt += conv.of[k];
  }
  return fmt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  reader in{data, size};
  args a{};
  const uint8_t mode = in.byte();
  for (int &v : a.small) v = static_cast<int8_t>(in.byte()) / 2; // -64..63
  for (int &v : a.i) v = in.take<int>();
  for (long &v : a.l) v = in.take<long>();
  a.ll = in.take<long long>();
  for (double &v : a.d) v = in.take<double>();
  uint8_t raw[10];
  for (uint8_t &b : raw) b = in.byte();
  if (!(mode & 1)) {
    // Keep the encoding valid unless the input asks for anything at all.
    const bool zero_exponent = raw[8] == 0 && (raw[9] & 0x7F) == 0;
    raw[7] = zero_exponent ? raw[7] & 0x7F : raw[7] | 0x80;
  }
  memcpy(&a.ld, raw, sizeof raw);
  for (size_t k = 0; k < 16; ++k) {
    const uint8_t c = in.byte();
    a.s[k] = static_cast<char>(c == 0 ? 'z' : c);
  }
  for (size_t k = 0; k < 8; ++k) {
    const uint8_t c = in.byte();
    a.ws[k] =
        (mode & 2) ? static_cast<wchar_t>(c) * 3 : static_cast<wchar_t>(c & 0x7F ? c & 0x7F : 'w');
  }
  a.p = reinterpret_cast<void *>(in.take<uintptr_t>());

  conversions conv;
  conv.choose(in);
  std::string fmt, ref;
  bool ref_ok = true;
  int count = -1, count_wanted = -1;
  if (const uint8_t shape = in.byte(); shape & 1) {
    fmt = sequential(in, conv);
    ref_ok = append_glibc(ref, fmt, a.small[0], a.small[1], a.i[0], a.i[1], a.l[0], a.l[1], a.ll,
                          a.d[0], a.d[1], a.ld, a.s, a.ws, a.p);
    if (shape & 0x80) { // a count (the fourteenth argument) before the positions
      fmt += "%n";
      count_wanted = static_cast<int>(ref.size());
    }
    if (shape & 2) { // positions after the sequential directives, on the same slots
      fmt += '|';
      ref += '|';
      for (int k = 13; k >= 1; k -= 1 + (shape >> 2) % 3) {
        fmt += '%' + std::to_string(k) + '$' + conv.of[k];
        ref_ok &= reference_value(ref, '%' + conv.of[k], a, k);
      }
    }
  } else {
    for (int k = 0; k < 12 && in.n >= 4; ++k) ref_ok &= directive(fmt, ref, in, conv, a);
    fmt += '|';
    ref += '|';
    for (int k = 1; k <= 13; ++k) {
      fmt += '%' + std::to_string(k) + '$' + conv.of[k];
      ref_ok &= reference_value(ref, '%' + conv.of[k], a, k);
    }
  }

  char buf[64];
  const size_t cap = mode >> 2; // 0..63: a caller buffer of that size
  size_t len = cap;
  char *out = printf_call::asnprintf(cap ? buf : nullptr, &len, fmt.c_str(), a.small[0], a.small[1],
                                     a.i[0], a.i[1], a.l[0], a.l[1], a.ll, a.d[0], a.d[1], a.ld,
                                     a.s, a.ws, a.p, &count);
  const int err = errno;

  // Long double NaNs, infinities and zeros have this library's own text.
  const long double x = a.ld;
  const bool comparable = !(rpl_isnanl(x) || x + x == x);
  if (comparable) {
    if (ref_ok != (out != nullptr)) {
      fprintf(stderr, "format %s\nglibc %s, ours %s (errno %d)\n", fmt.c_str(),
              ref_ok ? "succeeded" : "failed", out != nullptr ? "succeeded" : "failed", err);
      abort();
    }
    if (ref_ok && (len != ref.size() || memcmp(out, ref.data(), len) != 0)) {
      fprintf(stderr, "format %s\nours  [%.*s]\nglibc [%s]\n", fmt.c_str(), static_cast<int>(len),
              out, ref.c_str());
      abort();
    }
    if (ref_ok && count != count_wanted) {
      fprintf(stderr, "format %s\ncount %d, wanted %d\n", fmt.c_str(), count, count_wanted);
      abort();
    }
  }
  if (out != nullptr && out != buf) free(out);
  return 0;
}
