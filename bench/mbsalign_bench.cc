// mbsalign against the naive pad a program would write: mbstowcs into a
// buffer on the stack, wcswidth, then the spaces and the text (which skips
// mbsalign's pass over undisplayable characters). Printable ASCII and UTF-8
// text (two- and three-byte characters, double-width ones among them) of
// 20, 80 and 1000 bytes, padded to ten columns more than they take, in
// en_US.UTF-8 when the system has it, else C.UTF-8; and UTF-8 text of 80
// bytes cut to half its width, against the same steps with a cut.
#include <portkit/mbsalign.h>

#include <benchmark/benchmark.h>

#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>

namespace {

bool utf8_locale() {
  static const bool ok =
      setlocale(LC_ALL, "en_US.UTF-8") != nullptr || setlocale(LC_ALL, "C.UTF-8") != nullptr;
  return ok;
}

// BYTES bytes of text, whole characters only.
std::string text(bool utf8, size_t bytes) {
  static const char *const kAscii[] = {"alpha ", "Beta-2 ", "gamma.txt ", "[delta] ", "x=42; "};
  static const char *const kUtf8[] = {"Grüße ", "日本語 ", "café ", "Ωμέγα ", "naïve ", "표 "};
  std::string s;
  for (size_t i = 0;; ++i) {
    const char *w = utf8 ? kUtf8[i % 6] : kAscii[i % 5];
    if (s.size() + strlen(w) > bytes) break;
    s += w;
  }
  while (s.size() < bytes) s += 'z';
  return s;
}

constexpr size_t kWide = 2048;

// What a program would write: the columns from wcswidth, then the spaces
// on the left and the text, cut to WIDTH columns when it is wider.
size_t naive(const char *src, char *dest, size_t dest_size, size_t width) {
  wchar_t wide[kWide];
  const size_t n = mbstowcs(wide, src, kWide);
  if (n == static_cast<size_t>(-1)) return SIZE_MAX;
  const int cols = wcswidth(wide, n);
  if (cols < 0) return SIZE_MAX;
  const char *shown = src;
  size_t len = strlen(src), shown_cols = static_cast<size_t>(cols);
  char narrow[4 * kWide];
  if (shown_cols > width) {
    // Cut after the last character that fits.
    size_t w = 0, k = 0;
    for (; k < n; ++k) {
      const auto cw = static_cast<size_t>(wcwidth(wide[k]));
      if (w + cw > width) break;
      w += cw;
    }
    wide[k] = L'\0';
    len = wcstombs(narrow, wide, sizeof narrow);
    shown = narrow;
    shown_cols = w;
  }
  const size_t spaces = width - shown_cols;
  if (spaces + len + 1 <= dest_size) {
    memset(dest, ' ', spaces);
    memcpy(dest + spaces, shown, len);
    dest[spaces + len] = '\0';
  }
  return spaces + len;
}

template <class Align>
void run(benchmark::State &state, bool utf8, size_t bytes, bool cut, Align align) {
  if (!utf8_locale()) return state.SkipWithError("no UTF-8 locale");
  const std::string s = text(utf8, bytes);
  size_t cols = s.size();
  {
    wchar_t wide[kWide];
    const size_t n = mbstowcs(wide, s.c_str(), kWide);
    cols = static_cast<size_t>(wcswidth(wide, n));
  }
  const size_t width = cut ? cols / 2 : cols + 10;
  char dest[4 * kWide + 64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(align(s.c_str(), dest, sizeof dest, width));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

size_t ours(const char *src, char *dest, size_t dest_size, size_t width) {
  return mbsalign(src, dest, dest_size, &width, ALIGN_TO_RIGHT, 0);
}

// Both sides give the same text for every case before anything is timed.
[[maybe_unused]] const bool kAgreed = [] {
  if (!utf8_locale()) return false;
  for (bool utf8 : {false, true}) {
    for (size_t bytes : {20, 80, 1000}) {
      for (bool cut : {false, true}) {
        const std::string s = text(utf8, bytes);
        wchar_t wide[kWide];
        const size_t n = mbstowcs(wide, s.c_str(), kWide);
        const size_t cols = static_cast<size_t>(wcswidth(wide, n));
        const size_t width = cut ? cols / 2 : cols + 10;
        char a[4 * kWide + 64], b[4 * kWide + 64];
        if (ours(s.c_str(), a, sizeof a, width) != naive(s.c_str(), b, sizeof b, width) ||
            strcmp(a, b) != 0) {
          fprintf(stderr, "mbsalign_bench: the sides differ on \"%s\" at width %zu\n", s.c_str(),
                  width);
          abort();
        }
      }
    }
  }
  return true;
}();

[[maybe_unused]] const bool kRegistered = [] {
  struct Case {
    bool utf8;
    size_t bytes;
    bool cut;
  } cases[] = {{false, 20, false}, {false, 80, false},  {false, 1000, false}, {true, 20, false},
               {true, 80, false},  {true, 1000, false}, {true, 80, true}};
  for (const Case &c : cases) {
    const std::string name = std::string(c.cut ? "cut" : "pad") + "-" +
                             (c.utf8 ? "utf8" : "ascii") + "-" + std::to_string(c.bytes) + "B/";
    benchmark::RegisterBenchmark((name + "portkit").c_str(), [c](benchmark::State &s) {
      run(s, c.utf8, c.bytes, c.cut, ours);
    });
    benchmark::RegisterBenchmark(
        (name + "mbstowcs + wcswidth + pad").c_str(),
        [c](benchmark::State &s) { run(s, c.utf8, c.bytes, c.cut, naive); });
  }
  return true;
}();

} // namespace
