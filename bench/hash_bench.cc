// The hash table against std::unordered_set on identical inputs: random
// distinct pointers with the default hasher (the peer hashes them the same
// way) in tables of 1e3 to 1e7 entries, one row per size, with the memory
// per entry beside the peer's; at one million, lookups in insertion order,
// deletions and, labelled so, consecutive pointers; a quarter million
// strings with hash_string and strcmp (the peer uses the same polynomial and
// strcmp), and the device-inode set against a set of pairs, also in bytes
// per member. Where the build found it, absl::flat_hash_set runs the same
// cases as a second peer, with absl's own hash.
#include <portkit/di-set.h>
#include <portkit/hash.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#if PORTKIT_BENCH_HAVE_ABSL
#include <absl/container/flat_hash_set.h>
#endif

namespace {

constexpr size_t kCount = 1000000;
// Fewer strings: a million of them made these cases most of the run's time.
constexpr size_t kStringCount = 250000;

// ---- Inputs ----

// N distinct pointers and as many others that are never inserted. HITS is
// the insertion order; lookups ask for the hits in that order and in
// another one (SHUFFLED): a node-based peer whose nodes lie in memory in
// insertion order gains from the first, neither from the second.
struct pointer_inputs {
  std::vector<const void *> hits, shuffled, misses;
};

// A bijection of the 43-bit numbers that scatters consecutive ones: each
// step (an xor with a right shift, a multiplication by an odd number, both
// modulo 2^43) can be undone, so distinct arguments give distinct results
// without a set of those already drawn.
uint64_t scatter43(uint64_t x) {
  constexpr uint64_t mask = (uint64_t{1} << 43) - 1;
  for (int round = 0; round < 3; ++round) {
    x ^= x >> 21;
    x = (x * 0x9e3779b97f4a7c15u) & mask;
  }
  return x ^ (x >> 19);
}

// Random 16-byte-aligned addresses in a 128 TiB range, as the heap and
// mappings of a large program give them: after the table's rotation and
// prime modulus, chains of one, two and more entries, as in real use. The
// hits of size N are the first N numbers of one sequence, the misses the N
// after them. Made when first asked for, and kept.
const pointer_inputs &pointers(size_t n) {
  static std::map<size_t, pointer_inputs> made;
  auto [it, fresh] = made.try_emplace(n);
  pointer_inputs &in = it->second;
  if (fresh) {
    for (uint64_t i = 0; i < 2 * n; ++i) {
      const uint64_t v = (scatter43(i) + 1) << 4;
      (i < n ? in.hits : in.misses).push_back(reinterpret_cast<const void *>(v));
    }
    std::mt19937_64 gen(1);
    in.shuffled = in.hits;
    std::shuffle(in.shuffled.begin(), in.shuffled.end(), gen);
  }
  return in;
}

// Consecutive addresses 16 bytes apart, hits and misses interleaved,
// inserted in shuffled order and asked for in another: the rotation and the
// prime modulus give every such key a bucket of its own, a best case that
// random keys never see.
const pointer_inputs &consecutive() {
  static std::vector<uint64_t> storage(2 * kCount);
  static const pointer_inputs inputs = [] {
    pointer_inputs in;
    for (size_t i = 0; i < kCount; ++i) {
      in.hits.push_back(&storage[2 * i]);
      in.misses.push_back(&storage[2 * i + 1]);
    }
    std::mt19937_64 gen(1);
    std::shuffle(in.hits.begin(), in.hits.end(), gen);
    std::shuffle(in.misses.begin(), in.misses.end(), gen);
    in.shuffled = in.hits;
    std::shuffle(in.shuffled.begin(), in.shuffled.end(), gen);
    return in;
  }();
  return inputs;
}

// KSTRINGCOUNT distinct strings of 8 to 24 letters and digits, and as many
// others.
struct string_inputs {
  std::vector<std::string> storage;
  std::vector<const char *> hits, shuffled, misses;
  string_inputs() {
    std::mt19937_64 gen(2);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
    std::unordered_set<std::string> seen;
    while (storage.size() < 2 * kStringCount) {
      std::string s(8 + gen() % 17, ' ');
      for (char &c : s) c = alphabet[gen() % (sizeof alphabet - 1)];
      if (seen.insert(s).second) storage.push_back(std::move(s));
    }
    for (size_t i = 0; i < kStringCount; ++i) {
      hits.push_back(storage[2 * i].c_str());
      misses.push_back(storage[2 * i + 1].c_str());
    }
    shuffled = hits;
    std::shuffle(shuffled.begin(), shuffled.end(), gen);
  }
};

const string_inputs &strings() {
  static const string_inputs inputs;
  return inputs;
}

// ---- The two sides' callbacks ----

// What the table's default hasher does with a pointer, before the modulo.
struct rotated_pointer_hash {
  size_t operator()(const void *p) const {
    const uint64_t v = reinterpret_cast<uintptr_t>(p);
    return v >> 3 | v << 61;
  }
};

// hash_string's polynomial, before the modulo.
struct polynomial_string_hash {
  size_t operator()(const char *s) const {
    uint64_t value = 0;
    for (; *s != 0; ++s) value = value * 31 + static_cast<unsigned char>(*s);
    return value;
  }
};

struct string_equal {
  bool operator()(const char *a, const char *b) const { return strcmp(a, b) == 0; }
};

size_t string_hasher(const void *s, size_t n) {
  return hash_string(static_cast<const char *>(s), n);
}
bool string_comparator(const void *a, const void *b) {
  return strcmp(static_cast<const char *>(a), static_cast<const char *>(b)) == 0;
}

using pointer_set = std::unordered_set<const void *, rotated_pointer_hash>;
using string_set = std::unordered_set<const char *, polynomial_string_hash, string_equal>;
#if PORTKIT_BENCH_HAVE_ABSL
// Open addressing with power-of-two capacities needs a mixed hash: given
// the rotated pointer or the plain polynomial it clusters and crawls. So
// this peer gets its own hash of the same keys; equality is the same.
struct absl_string_hash {
  size_t operator()(const char *s) const { return absl::Hash<std::string_view>{}(s); }
};
using flat_pointer_set = absl::flat_hash_set<const void *>;
using flat_string_set = absl::flat_hash_set<const char *, absl_string_hash, string_equal>;
using flat_pair_set = absl::flat_hash_set<std::pair<dev_t, ino_t>>;
#endif

hash_table *pointer_table() { return hash_initialize(0, nullptr, nullptr, nullptr, nullptr); }
hash_table *string_table() {
  return hash_initialize(0, nullptr, string_hasher, string_comparator, nullptr);
}

// ---- One template per operation, over both sides ----

template <class Key> void fill(hash_table *t, const std::vector<Key> &keys) {
  for (Key k : keys) benchmark::DoNotOptimize(hash_insert(t, k));
}
template <class Set, class Key> void set_fill(Set &s, const std::vector<Key> &keys) {
  for (Key k : keys) benchmark::DoNotOptimize(s.insert(k));
}

template <class Key> size_t count_found(const hash_table *t, const std::vector<Key> &keys) {
  size_t found = 0;
  for (Key k : keys) found += hash_lookup(t, k) != nullptr;
  return found;
}
template <class Set, class Key> size_t set_count_found(const Set &s, const std::vector<Key> &keys) {
  size_t found = 0;
  for (Key k : keys) found += s.find(k) != s.end();
  return found;
}

template <class Key> void remove_all(hash_table *t, const std::vector<Key> &keys) {
  for (Key k : keys) benchmark::DoNotOptimize(hash_delete(t, k));
}
template <class Set, class Key> void set_remove_all(Set &s, const std::vector<Key> &keys) {
  for (Key k : keys) benchmark::DoNotOptimize(s.erase(k));
}

// Both the heap proper and the blocks big enough for malloc to map apart
// (the bucket arrays of a large table among them).
size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// An iteration of an insertion case fills enough tables of the case's size
// to make 100,000 insertions at least, so that the small sizes are not
// measured on one table in a time the timer can hardly tell; the memory a
// table holds is reported per entry, beside the peer's.
size_t copies_for(size_t n) { return std::max<size_t>(1, 100000 / n); }

template <class Inputs, class Make>
void table_insert(benchmark::State &state, const Inputs &in, Make make) {
  std::vector<hash_table *> tables(copies_for(in.hits.size()));
  double bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    for (hash_table *&t : tables) {
      t = make();
      fill(t, in.hits);
    }
    state.PauseTiming();
    bytes = static_cast<double>(heap_in_use() - before) / static_cast<double>(tables.size());
    for (hash_table *t : tables) {
      if (hash_get_n_entries(t) != in.hits.size()) state.SkipWithError("lost entries");
      hash_free(t);
    }
    state.ResumeTiming();
  }
  state.counters["bytes_per_entry"] = bytes / static_cast<double>(in.hits.size());
  state.SetItemsProcessed(state.iterations() * tables.size() * in.hits.size());
}

template <class Set, class Inputs> void set_insert(benchmark::State &state, const Inputs &in) {
  std::vector<Set *> sets(copies_for(in.hits.size()));
  double bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    for (Set *&s : sets) {
      s = new Set;
      set_fill(*s, in.hits);
    }
    state.PauseTiming();
    bytes = static_cast<double>(heap_in_use() - before) / static_cast<double>(sets.size());
    for (Set *s : sets) {
      if (s->size() != in.hits.size()) state.SkipWithError("lost entries");
      delete s;
    }
    state.ResumeTiming();
  }
  state.counters["bytes_per_entry"] = bytes / static_cast<double>(in.hits.size());
  state.SetItemsProcessed(state.iterations() * sets.size() * in.hits.size());
}

// Which keys a lookup case asks for.
enum class which_keys { hits_inserted, hits_shuffled, misses };

template <class Inputs> const auto &keys_of(const Inputs &in, which_keys a) {
  return a == which_keys::hits_inserted   ? in.hits
         : a == which_keys::hits_shuffled ? in.shuffled
                                          : in.misses;
}

template <class Inputs, class Make>
void table_lookup(benchmark::State &state, const Inputs &in, Make make, which_keys a) {
  hash_table *t = make();
  fill(t, in.hits);
  const auto &keys = keys_of(in, a);
  for (auto _ : state) {
    const size_t found = count_found(t, keys);
    if (found != (a != which_keys::misses ? in.hits.size() : 0))
      state.SkipWithError("wrong answers");
  }
  hash_free(t);
  state.SetItemsProcessed(state.iterations() * in.hits.size());
}

template <class Set, class Inputs>
void set_lookup(benchmark::State &state, const Inputs &in, which_keys a) {
  Set s;
  set_fill(s, in.hits);
  const auto &keys = keys_of(in, a);
  for (auto _ : state) {
    // Else the compiler, which sees the whole of the peer's lookup, may
    // take the count out of the loop.
    benchmark::ClobberMemory();
    const size_t found = set_count_found(s, keys);
    if (found != (a != which_keys::misses ? in.hits.size() : 0))
      state.SkipWithError("wrong answers");
  }
  state.SetItemsProcessed(state.iterations() * in.hits.size());
}

template <class Inputs, class Make>
void table_delete(benchmark::State &state, const Inputs &in, Make make) {
  for (auto _ : state) {
    state.PauseTiming();
    hash_table *t = make();
    fill(t, in.hits);
    state.ResumeTiming();
    remove_all(t, in.hits);
    state.PauseTiming();
    if (hash_get_n_entries(t) != 0) state.SkipWithError("entries left");
    hash_free(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * in.hits.size());
}

template <class Set, class Inputs> void set_delete(benchmark::State &state, const Inputs &in) {
  for (auto _ : state) {
    state.PauseTiming();
    Set s;
    set_fill(s, in.hits);
    state.ResumeTiming();
    set_remove_all(s, in.hits);
    state.PauseTiming();
    if (!s.empty()) state.SkipWithError("entries left");
    Set().swap(s);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * in.hits.size());
}

// The random-pointer cases run at every size in kSizes, each size its own
// row, so that a size where the table falls behind shows; the others at
// one size.
constexpr size_t kSizes[] = {1000, 10000, 100000, 1000000, 10000000};

// The cases at one size, in the order they run; each runs on every side in
// turn. %s is the size.
constexpr const char *kSizedCases[] = {
    "pointer_insert N=%s: N random 16-byte-aligned pointers into a new table",
    "pointer_lookup_hit N=%s: N stored random pointers, shuffled",
    "pointer_lookup_miss N=%s: N random pointers never stored, in a table of N",
};

constexpr const char *kCases[] = {
    "pointer_lookup_hit_inserted: 1M stored random pointers, in insertion order",
    "pointer_delete: 1M stored random pointers",
    "consecutive_pointer_insert: 1M addresses 16 bytes apart, shuffled",
    "consecutive_pointer_lookup_hit: 1M stored consecutive addresses, in another order",
    "consecutive_pointer_lookup_miss: 1M consecutive addresses never stored",
    "string_insert: 250k distinct strings",
    "string_lookup_hit: 250k stored strings",
    "string_lookup_miss: 250k strings never stored",
    "string_delete: 250k stored strings",
};
using bench_fn = void (*)(benchmark::State &);

template <size_t N>
constexpr bench_fn kSizedTable[] = {
    [](benchmark::State &s) { table_insert(s, pointers(N), pointer_table); },
    [](benchmark::State &s) {
      table_lookup(s, pointers(N), pointer_table, which_keys::hits_shuffled);
    },
    [](benchmark::State &s) { table_lookup(s, pointers(N), pointer_table, which_keys::misses); },
};

template <class PointerSet, size_t N>
constexpr bench_fn kSizedSet[] = {
    [](benchmark::State &s) { set_insert<PointerSet>(s, pointers(N)); },
    [](benchmark::State &s) { set_lookup<PointerSet>(s, pointers(N), which_keys::hits_shuffled); },
    [](benchmark::State &s) { set_lookup<PointerSet>(s, pointers(N), which_keys::misses); },
};

constexpr size_t kMillion = 1000000;

constexpr bench_fn kTable[] = {
    [](benchmark::State &s) {
      table_lookup(s, pointers(kMillion), pointer_table, which_keys::hits_inserted);
    },
    [](benchmark::State &s) { table_delete(s, pointers(kMillion), pointer_table); },
    [](benchmark::State &s) { table_insert(s, consecutive(), pointer_table); },
    [](benchmark::State &s) {
      table_lookup(s, consecutive(), pointer_table, which_keys::hits_shuffled);
    },
    [](benchmark::State &s) { table_lookup(s, consecutive(), pointer_table, which_keys::misses); },
    [](benchmark::State &s) { table_insert(s, strings(), string_table); },
    [](benchmark::State &s) {
      table_lookup(s, strings(), string_table, which_keys::hits_shuffled);
    },
    [](benchmark::State &s) { table_lookup(s, strings(), string_table, which_keys::misses); },
    [](benchmark::State &s) { table_delete(s, strings(), string_table); },
};

template <class PointerSet, class StringSet>
constexpr bench_fn kSet[] = {
    [](benchmark::State &s) {
      set_lookup<PointerSet>(s, pointers(kMillion), which_keys::hits_inserted);
    },
    [](benchmark::State &s) { set_delete<PointerSet>(s, pointers(kMillion)); },
    [](benchmark::State &s) { set_insert<PointerSet>(s, consecutive()); },
    [](benchmark::State &s) {
      set_lookup<PointerSet>(s, consecutive(), which_keys::hits_shuffled);
    },
    [](benchmark::State &s) { set_lookup<PointerSet>(s, consecutive(), which_keys::misses); },
    [](benchmark::State &s) { set_insert<StringSet>(s, strings()); },
    [](benchmark::State &s) { set_lookup<StringSet>(s, strings(), which_keys::hits_shuffled); },
    [](benchmark::State &s) { set_lookup<StringSet>(s, strings(), which_keys::misses); },
    [](benchmark::State &s) { set_delete<StringSet>(s, strings()); },
};

void register_case(const char *name, const char *side, bench_fn fn) {
  benchmark::RegisterBenchmark((std::string(name) + "/" + side).c_str(), fn)
      ->Unit(benchmark::kMillisecond);
}

// ---- Device-inode set ----

struct pair_inputs {
  std::vector<std::pair<dev_t, ino_t>> pairs;
  pair_inputs() {
    std::mt19937_64 gen(3);
    std::unordered_set<uint64_t> seen;
    while (pairs.size() < kCount) {
      const ino_t ino = 1 + gen() % 50000000; // a busy file system's inode range
      const dev_t dev = 2049 + pairs.size() % 4;
      if (seen.insert(ino * 4 + (dev - 2049)).second) pairs.emplace_back(dev, ino);
    }
  }
};

const pair_inputs &pairs() {
  static const pair_inputs inputs;
  return inputs;
}

struct pair_hash {
  size_t operator()(const std::pair<dev_t, ino_t> &p) const { return p.second * 31 + p.first; }
};
using pair_set = std::unordered_set<std::pair<dev_t, ino_t>, pair_hash>;

void di_set_insert_bench(benchmark::State &state) {
  const auto &in = pairs().pairs;
  double bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    di_set *set = di_set_alloc();
    int added = 0;
    for (const auto &[dev, ino] : in) added += di_set_insert(set, dev, ino);
    state.PauseTiming();
    bytes = static_cast<double>(heap_in_use() - before);
    if (added != static_cast<int>(kCount)) state.SkipWithError("lost members");
    di_set_free(set);
    state.ResumeTiming();
  }
  state.counters["bytes_per_member"] = bytes / kCount;
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <class PairSet> void pair_set_insert_bench(benchmark::State &state) {
  const auto &in = pairs().pairs;
  double bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    auto *set = new PairSet;
    size_t added = 0;
    for (const auto &p : in) added += set->insert(p).second;
    state.PauseTiming();
    bytes = static_cast<double>(heap_in_use() - before);
    if (added != kCount) state.SkipWithError("lost members");
    delete set;
    state.ResumeTiming();
  }
  state.counters["bytes_per_member"] = bytes / kCount;
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The peers' display names; the pointer cases come first in kCases.
constexpr const char kPointerPeer[] = "std::unordered_set<void*>";
constexpr const char kStringPeer[] = "std::unordered_set<const char*>";
constexpr const char kPairPeer[] = "std::unordered_set<pair<dev_t, ino_t>>";
constexpr const char kFlatPeer[] = "absl::flat_hash_set";

// Lookups ask in another order than the members went in, as for pointers.
const std::vector<std::pair<dev_t, ino_t>> &pairs_reordered() {
  static const auto reordered = [] {
    auto v = pairs().pairs;
    std::shuffle(v.begin(), v.end(), std::mt19937_64(4));
    return v;
  }();
  return reordered;
}

void di_set_lookup_bench(benchmark::State &state) {
  const auto &in = pairs().pairs;
  const auto &asked = pairs_reordered();
  di_set *set = di_set_alloc();
  for (const auto &[dev, ino] : in) {
    if (di_set_insert(set, dev, ino) < 0) {
      state.SkipWithError("out of memory");
      di_set_free(set);
      return;
    }
  }
  for (auto _ : state) {
    int found = 0;
    for (const auto &[dev, ino] : asked) found += di_set_lookup(set, dev, ino);
    if (found != static_cast<int>(kCount)) state.SkipWithError("wrong answers");
  }
  di_set_free(set);
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <class PairSet> void pair_set_lookup_bench(benchmark::State &state) {
  const auto &in = pairs().pairs;
  PairSet set;
  for (const auto &p : in) set.insert(p);
  const auto &asked = pairs_reordered();
  for (auto _ : state) {
    size_t found = 0;
    for (const auto &p : asked) found += set.find(p) != set.end();
    if (found != kCount) state.SkipWithError("wrong answers");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// "1e3" for 1000, and so on.
std::string power_of_ten(size_t n) {
  int e = 0;
  for (; n >= 10; n /= 10) ++e;
  return "1e" + std::to_string(e);
}

template <size_t... I> void register_sized(std::index_sequence<I...>) {
  const auto one_size = [](size_t n, const bench_fn *ours, const bench_fn *peer,
                           [[maybe_unused]] const bench_fn *flat) {
    for (size_t i = 0; i < std::size(kSizedCases); ++i) {
      char name[160];
      snprintf(name, sizeof name, kSizedCases[i], power_of_ten(n).c_str());
      register_case(name, "portkit", ours[i]);
      register_case(name, kPointerPeer, peer[i]);
#if PORTKIT_BENCH_HAVE_ABSL
      register_case(name, kFlatPeer, flat[i]);
#endif
    }
  };
#if PORTKIT_BENCH_HAVE_ABSL
  (one_size(kSizes[I], kSizedTable<kSizes[I]>, kSizedSet<pointer_set, kSizes[I]>,
            kSizedSet<flat_pointer_set, kSizes[I]>),
   ...);
#else
  (one_size(kSizes[I], kSizedTable<kSizes[I]>, kSizedSet<pointer_set, kSizes[I]>, nullptr), ...);
#endif
}

const bool registered = [] {
  register_sized(std::make_index_sequence<std::size(kSizes)>());
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const bool pointer = !std::string_view(kCases[i]).starts_with("string");
    register_case(kCases[i], "portkit", kTable[i]);
    register_case(kCases[i], pointer ? kPointerPeer : kStringPeer,
                  kSet<pointer_set, string_set>[i]);
#if PORTKIT_BENCH_HAVE_ABSL
    register_case(kCases[i], kFlatPeer, kSet<flat_pointer_set, flat_string_set>[i]);
#endif
  }
  register_case("di_set_insert: 1M (device, inode) pairs on 4 devices", "portkit",
                di_set_insert_bench);
  register_case("di_set_insert: 1M (device, inode) pairs on 4 devices", kPairPeer,
                pair_set_insert_bench<pair_set>);
#if PORTKIT_BENCH_HAVE_ABSL
  register_case("di_set_insert: 1M (device, inode) pairs on 4 devices", kFlatPeer,
                pair_set_insert_bench<flat_pair_set>);
#endif
  register_case("di_set_lookup: 1M stored (device, inode) pairs", "portkit", di_set_lookup_bench);
  register_case("di_set_lookup: 1M stored (device, inode) pairs", kPairPeer,
                pair_set_lookup_bench<pair_set>);
#if PORTKIT_BENCH_HAVE_ABSL
  register_case("di_set_lookup: 1M stored (device, inode) pairs", kFlatPeer,
                pair_set_lookup_bench<flat_pair_set>);
#endif
  return true;
}();

} // namespace
