// mbscasecmp against strcasecmp on ASCII text, in the C locale, C.UTF-8 and
// en_US.UTF-8 (where mbscasecmp decodes, strcasecmp still works on bytes):
// pairs equal up to case at lengths from 4 to 1000 bytes, each length its
// own row, and pairs that differ at the first byte, where the cost of
// entering the call is most of it. On text with non-ASCII letters, in
// de_DE.UTF-8, el_GR.UTF-8 and tr_TR.UTF-8, against a plain loop of mbrtowc
// and towlower, and, in C.UTF-8, against the walk that decodes every
// character (what mbscasecmp did before it had its fast paths). A locale
// that does not load is left out (the row is missing, not wrong).
#include <portkit/internal/text/mbscasecmp-seam.h>
#include <portkit/mbscasecmp.h>

#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>
#include <wctype.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kPairs = 256;

struct Pairs {
  std::vector<std::string> a, b;
  size_t bytes() const {
    size_t n = 0;
    for (const auto &s : a) n += s.size();
    return n;
  }
};

// KPAIRS pairs of LEN ASCII letters equal up to case, so that each
// comparison runs to the end.
Pairs equal_pairs(size_t len) {
  std::mt19937 gen(7 + static_cast<unsigned>(len));
  Pairs p;
  for (size_t i = 0; i < kPairs; ++i) {
    std::string s(len, ' '), t(len, ' ');
    for (size_t k = 0; k < len; ++k) {
      s[k] = char('a' + gen() % 26);
      t[k] = gen() % 2 ? char(s[k] - 'a' + 'A') : s[k];
    }
    p.a.push_back(s);
    p.b.push_back(t);
  }
  return p;
}

// Pairs of 6 to 35-byte random-case words whose first letters differ.
Pairs differing_pairs() {
  std::mt19937 gen(5);
  const auto word = [&gen] {
    std::string s(6 + gen() % 30, ' ');
    for (char &c : s) c = char((gen() % 2 ? 'a' : 'A') + gen() % 26);
    return s;
  };
  Pairs p;
  while (p.a.size() < kPairs) {
    std::string s = word(), t = word();
    if ((s[0] | 0x20) == (t[0] | 0x20)) continue;
    p.a.push_back(s);
    p.b.push_back(t);
  }
  return p;
}

// Pairs of about 60 bytes of words of the language, equal up to case: the
// second of each pair is the first with every letter's case changed where
// the language's alphabet has it (so in tr_TR, i against dotted capital I
// and dotless i against I).
Pairs language_pairs(const char *const *lower, const char *const *upper, size_t letters) {
  std::mt19937 gen(11);
  Pairs p;
  for (size_t i = 0; i < kPairs; ++i) {
    std::string s, t;
    while (s.size() < 60) {
      if (!s.empty() && gen() % 6 == 0) {
        s += ' ';
        t += ' ';
        continue;
      }
      const size_t k = gen() % letters;
      const bool flip = gen() % 2;
      s += lower[k];
      t += flip ? upper[k] : lower[k];
    }
    p.a.push_back(s);
    p.b.push_back(t);
  }
  return p;
}

const char *const kGermanLower[] = {"a",        "e",        "n",        "r", "s", "t",
                                    "\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "h", "l", "i"};
const char *const kGermanUpper[] = {"A",        "E",        "N",        "R", "S", "T",
                                    "\xc3\x84", "\xc3\x96", "\xc3\x9c", "H", "L", "I"};
// Greek: twelve common letters, each of two bytes in both cases.
const char *const kGreekLower[] = {"\xce\xb1", "\xce\xb5", "\xce\xb9", "\xce\xbf",
                                   "\xcf\x84", "\xcf\x83", "\xce\xbd", "\xce\xba",
                                   "\xcf\x80", "\xcf\x81", "\xce\xbc", "\xcf\x89"};
const char *const kGreekUpper[] = {"\xce\x91", "\xce\x95", "\xce\x99", "\xce\x9f",
                                   "\xce\xa4", "\xce\xa3", "\xce\x9d", "\xce\x9a",
                                   "\xce\xa0", "\xce\xa1", "\xce\x9c", "\xce\xa9"};
// Turkish: dotted i against dotted capital I, dotless i against I, and the
// other letters of the alphabet beyond ASCII.
const char *const kTurkishLower[] = {"a",        "e",        "k",        "l",
                                     "r",        "\xc4\xb1", "i",        "\xc3\xbc",
                                     "\xc5\x9f", "\xc3\xa7", "\xc4\x9f", "\xc3\xb6"};
const char *const kTurkishUpper[] = {"A",        "E",        "K",        "L",
                                     "R",        "I",        "\xc4\xb0", "\xc3\x9c",
                                     "\xc5\x9e", "\xc3\x87", "\xc4\x9e", "\xc3\x96"};

// A comparison of two strings by mbrtowc and towlower, character by
// character, as a program without the module would write it.
int plain_mbrtowc_loop(const char *s1, const char *s2) {
  mbstate_t st1{}, st2{};
  const size_t n1 = strlen(s1), n2 = strlen(s2);
  const char *e1 = s1 + n1, *e2 = s2 + n2;
  for (;;) {
    wchar_t w1 = 0, w2 = 0;
    const size_t k1 = mbrtowc(&w1, s1, static_cast<size_t>(e1 - s1), &st1);
    const size_t k2 = mbrtowc(&w2, s2, static_cast<size_t>(e2 - s2), &st2);
    if (k1 > MB_LEN_MAX || k2 > MB_LEN_MAX) return strcmp(s1, s2); // not the case here
    const wint_t l1 = towlower(static_cast<wint_t>(w1)), l2 = towlower(static_cast<wint_t>(w2));
    if (l1 != l2) return l1 < l2 ? -1 : 1;
    if (k1 == 0) return 0;
    s1 += k1;
    s2 += k2;
  }
}

using compare_fn = int (*)(const char *, const char *);

void compare(benchmark::State &state, const char *locale, const Pairs *p, compare_fn cmp) {
  if (setlocale(LC_ALL, locale) == nullptr) {
    state.SkipWithError("locale not available");
    return;
  }
  for (auto _ : state) {
    int sum = 0;
    for (size_t i = 0; i < p->a.size(); ++i) sum += cmp(p->a[i].c_str(), p->b[i].c_str()) != 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(p->bytes()));
  setlocale(LC_ALL, "C");
}

bool locale_loads(const char *name) {
  const bool ok = setlocale(LC_ALL, name) != nullptr;
  setlocale(LC_ALL, "C");
  return ok;
}

void add(const std::string &name, const char *side, const char *locale, const Pairs *p,
         compare_fn cmp) {
  benchmark::RegisterBenchmark((name + "/" + side).c_str(),
                               [=](benchmark::State &s) { compare(s, locale, p, cmp); });
}

const bool registered = [] {
  static const char *const kAsciiLocales[] = {"C", "C.UTF-8", "en_US.UTF-8"};
  static const size_t kLengths[] = {4, 8, 16, 35, 100, 1000};
  for (const char *locale : kAsciiLocales) {
    if (!locale_loads(locale)) continue;
    for (size_t len : kLengths) {
      const Pairs *p = new Pairs(equal_pairs(len));
      char name[120];
      snprintf(name, sizeof name,
               "equal-%zuB-%s: %zu pairs of %zu ASCII letters equal up to case, %s", len, locale,
               kPairs, len, locale);
      add(name, "portkit", locale, p, mbscasecmp);
      add(name, "strcasecmp", locale, p, strcasecmp);
    }
    const Pairs *p = new Pairs(differing_pairs());
    char name[120];
    snprintf(name, sizeof name, "differ-first-%s: %zu pairs of words differing at byte 1, %s",
             locale, kPairs, locale);
    add(name, "portkit", locale, p, mbscasecmp);
    add(name, "strcasecmp", locale, p, strcasecmp);
  }

  struct language {
    const char *locale, *label;
    const char *const *lower, *const *upper;
  };
  static const language kLanguages[] = {
      {"de_DE.UTF-8", "German", kGermanLower, kGermanUpper},
      {"el_GR.UTF-8", "Greek", kGreekLower, kGreekUpper},
      {"tr_TR.UTF-8", "Turkish", kTurkishLower, kTurkishUpper},
  };
  for (const language &l : kLanguages) {
    if (!locale_loads(l.locale)) continue;
    const Pairs *p = new Pairs(language_pairs(l.lower, l.upper, std::size(kGermanLower)));
    char name[120];
    snprintf(name, sizeof name, "text-%s: %zu pairs of 60 bytes of %s text equal up to case, %s",
             l.locale, kPairs, l.label, l.locale);
    add(name, "portkit", l.locale, p, mbscasecmp);
    add(name, "mbrtowc+towlower loop", l.locale, p, plain_mbrtowc_loop);
  }
  const Pairs *p = new Pairs(language_pairs(kGermanLower, kGermanUpper, std::size(kGermanLower)));
  add("text-C.UTF-8: the German pairs in C.UTF-8", "portkit", "C.UTF-8", p, mbscasecmp);
  add("text-C.UTF-8: the German pairs in C.UTF-8", "full decoding walk", "C.UTF-8", p,
      portkit::mbscasecmp_impl::full_walk);
  return true;
}();

} // namespace
