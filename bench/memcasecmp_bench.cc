// memcasecmp against strncasecmp over equal-length ASCII text, in the C
// locale, C.UTF-8 and en_US.UTF-8 (a locale that does not load is left
// out): pairs that agree up to case at lengths from 4 to 1000 bytes, each
// length its own row, so that both read every byte; and pairs that differ
// at the first byte, where entering the call is the whole cost.
#include <portkit/memcasecmp.h>

#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <strings.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kPairs = 256;

struct Pairs {
  std::vector<std::string> a, b;
  size_t len;
};

// KPAIRS pairs of LEN letters; with DIFFER_FIRST the first letters differ
// (beyond case), else the pairs are equal up to case.
Pairs make_pairs(size_t len, bool differ_first) {
  std::mt19937 gen(3 + static_cast<unsigned>(len));
  Pairs p{{}, {}, len};
  for (size_t i = 0; i < kPairs; ++i) {
    std::string s(len, ' '), t(len, ' ');
    for (size_t k = 0; k < len; ++k) {
      s[k] = char('a' + gen() % 26);
      t[k] = gen() % 2 ? char(s[k] - 'a' + 'A') : s[k];
    }
    if (differ_first) t[0] = s[0] == 'a' ? 'B' : 'A';
    p.a.push_back(s);
    p.b.push_back(t);
  }
  return p;
}

using compare_fn = int (*)(const char *, const char *, size_t);

int ours(const char *a, const char *b, size_t n) { return memcasecmp(a, b, n); }

void compare(benchmark::State &state, const char *locale, const Pairs *p, compare_fn cmp) {
  if (setlocale(LC_ALL, locale) == nullptr) {
    state.SkipWithError("locale not available");
    return;
  }
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 0; i < p->a.size(); ++i) sum += cmp(p->a[i].data(), p->b[i].data(), p->len);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(p->a.size() * p->len));
  setlocale(LC_ALL, "C");
}

void add(const char *name, const char *side, const char *locale, const Pairs *p, compare_fn cmp) {
  benchmark::RegisterBenchmark((std::string(name) + "/" + side).c_str(),
                               [=](benchmark::State &s) { compare(s, locale, p, cmp); });
}

const bool registered = [] {
  static const char *const kLocales[] = {"C", "C.UTF-8", "en_US.UTF-8"};
  static const size_t kLengths[] = {4, 8, 16, 35, 100, 1000};
  for (const char *locale : kLocales) {
    const bool loads = setlocale(LC_ALL, locale) != nullptr;
    setlocale(LC_ALL, "C");
    if (!loads) continue;
    char name[120];
    for (size_t len : kLengths) {
      snprintf(name, sizeof name, "equal-%zuB-%s: %zu pairs of %zu bytes equal up to case, %s", len,
               locale, kPairs, len, locale);
      const Pairs *p = new Pairs(make_pairs(len, false));
      add(name, "portkit", locale, p, ours);
      add(name, "strncasecmp", locale, p, strncasecmp);
    }
    snprintf(name, sizeof name, "differ-first-%s: %zu pairs of 35 bytes differing at byte 1, %s",
             locale, kPairs, locale);
    const Pairs *p = new Pairs(make_pairs(35, true));
    add(name, "portkit", locale, p, ours);
    add(name, "strncasecmp", locale, p, strncasecmp);
  }
  return true;
}();

} // namespace
