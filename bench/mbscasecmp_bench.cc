// mbscasecmp against strcasecmp on ASCII text, in the C locale and in
// C.UTF-8 (where mbscasecmp decodes, strcasecmp still works on bytes): long
// pairs that agree up to case, and short unrelated words, where the cost of
// entering the call is most of it; and,
// on text with non-ASCII letters in C.UTF-8, against the walk that decodes
// every character (what mbscasecmp did before it had its fast paths).
#include <portkit/internal/mbscasecmp-seam.h>
#include <portkit/mbscasecmp.h>

#include <benchmark/benchmark.h>
#include <locale.h>
#include <strings.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Pairs of equal words in different case, so each comparison runs to the
// end, and pairs that differ near the end.
struct Pairs {
  std::vector<std::string> a, b;
};

// With MIXED, about one letter in eight is one of a few two-byte letters
// (lower case in the first string, upper case in the second).
Pairs make_pairs(bool mixed) {
  static const char *const kLower[] = {"\xc3\xa9", "\xc3\xb6", "\xc3\xbc", "\xc3\xa5"};
  static const char *const kUpper[] = {"\xc3\x89", "\xc3\x96", "\xc3\x9c", "\xc3\x85"};
  std::mt19937 gen(7);
  Pairs p;
  for (int i = 0; i < 1000; ++i) {
    std::string s, t;
    const int len = 8 + int(gen() % 56);
    for (int k = 0; k < len; ++k) {
      if (mixed && gen() % 8 == 0) {
        const unsigned which = gen() % 4;
        s += kLower[which];
        t += kUpper[which];
        continue;
      }
      const char c = char('a' + gen() % 26);
      s += c;
      t += gen() % 2 ? char(c - 'a' + 'A') : c;
    }
    if (i % 2) t.back() = t.back() == 'z' ? 'y' : 'z';
    p.a.push_back(s);
    p.b.push_back(t);
  }
  return p;
}

// 4000 pairs of unrelated words of 6 to 35 ASCII letters in random case:
// most comparisons end at the first byte.
Pairs make_short_pairs() {
  std::mt19937 gen(5);
  const auto word = [&gen] {
    std::string s(6 + gen() % 30, ' ');
    for (char &c : s) c = char((gen() % 2 ? 'a' : 'A') + gen() % 26);
    return s;
  };
  Pairs p;
  for (int i = 0; i < 4000; ++i) {
    p.a.push_back(word());
    p.b.push_back(word());
  }
  return p;
}

enum class Corpus { ascii, mixed, short_words };

const Pairs &pairs(Corpus which) {
  static const Pairs ascii = make_pairs(false), with_letters = make_pairs(true),
                     short_words = make_short_pairs();
  return which == Corpus::ascii ? ascii : which == Corpus::mixed ? with_letters : short_words;
}

template <int (*Cmp)(const char *, const char *)>
void compare(benchmark::State &state, const char *locale, Corpus which = Corpus::ascii) {
  setlocale(LC_ALL, locale);
  const Pairs &p = pairs(which);
  size_t bytes = 0;
  for (const auto &s : p.a) bytes += s.size();
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 0; i < p.a.size(); ++i) sum += Cmp(p.a[i].c_str(), p.b[i].c_str()) != 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
  setlocale(LC_ALL, "C");
}

void portkit_c(benchmark::State &state) { compare<mbscasecmp>(state, "C"); }
void peer_c(benchmark::State &state) { compare<strcasecmp>(state, "C"); }
void portkit_utf8(benchmark::State &state) { compare<mbscasecmp>(state, "C.UTF-8"); }
void peer_utf8(benchmark::State &state) { compare<strcasecmp>(state, "C.UTF-8"); }

void portkit_short_c(benchmark::State &state) {
  compare<mbscasecmp>(state, "C", Corpus::short_words);
}
void peer_short_c(benchmark::State &state) { compare<strcasecmp>(state, "C", Corpus::short_words); }
void portkit_short_utf8(benchmark::State &state) {
  compare<mbscasecmp>(state, "C.UTF-8", Corpus::short_words);
}
void peer_short_utf8(benchmark::State &state) {
  compare<strcasecmp>(state, "C.UTF-8", Corpus::short_words);
}

void portkit_mixed(benchmark::State &state) {
  compare<mbscasecmp>(state, "C.UTF-8", Corpus::mixed);
}
void walk_mixed(benchmark::State &state) {
  compare<portkit::mbscasecmp_impl::full_walk>(state, "C.UTF-8", Corpus::mixed);
}

BENCHMARK(portkit_c)->Name("ascii-C: 1000 ASCII word pairs of 8 to 63 letters, C locale/portkit");
BENCHMARK(peer_c)->Name("ascii-C: 1000 ASCII word pairs of 8 to 63 letters, C locale/strcasecmp");
BENCHMARK(portkit_utf8)->Name("ascii-UTF-8: the same pairs in C.UTF-8/portkit");
BENCHMARK(peer_utf8)->Name("ascii-UTF-8: the same pairs in C.UTF-8/strcasecmp");
BENCHMARK(portkit_short_c)
    ->Name("short-C: 4000 pairs of 6 to 35-byte random-case words, C locale/portkit");
BENCHMARK(peer_short_c)
    ->Name("short-C: 4000 pairs of 6 to 35-byte random-case words, C locale/strcasecmp");
BENCHMARK(portkit_short_utf8)->Name("short-UTF-8: the same pairs in C.UTF-8/portkit");
BENCHMARK(peer_short_utf8)->Name("short-UTF-8: the same pairs in C.UTF-8/strcasecmp");
BENCHMARK(portkit_mixed)
    ->Name("mixed-UTF-8: 1000 word pairs, 1 letter in 8 a two-byte one, C.UTF-8/portkit");
BENCHMARK(walk_mixed)
    ->Name(
        "mixed-UTF-8: 1000 word pairs, 1 letter in 8 a two-byte one, C.UTF-8/full decoding walk");

} // namespace
