// The hash table against std::unordered_set on identical inputs: a million
// distinct pointers with the default hasher (the peer hashes them the same
// way), a million strings with hash_string and strcmp (the peer uses the same
// polynomial and strcmp), and the device-inode set against a set of pairs,
// also in bytes per member.
#include <portkit/di-set.h>
#include <portkit/hash.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr size_t kCount = 1000000;

// ---- Inputs ----

// KCOUNT distinct pointers in shuffled order, and as many others that are
// never inserted.
struct pointer_inputs {
  std::vector<uint64_t> storage = std::vector<uint64_t>(2 * kCount);
  std::vector<const void *> hits, misses;
  pointer_inputs() {
    for (size_t i = 0; i < kCount; ++i) {
      hits.push_back(&storage[2 * i]);
      misses.push_back(&storage[2 * i + 1]);
    }
    std::mt19937_64 gen(1);
    std::shuffle(hits.begin(), hits.end(), gen);
    std::shuffle(misses.begin(), misses.end(), gen);
  }
};

const pointer_inputs &pointers() {
  static const pointer_inputs inputs;
  return inputs;
}

// KCOUNT distinct strings of 8 to 24 letters and digits, and as many others.
struct string_inputs {
  std::vector<std::string> storage;
  std::vector<const char *> hits, misses;
  string_inputs() {
    std::mt19937_64 gen(2);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
    std::unordered_set<std::string> seen;
    while (storage.size() < 2 * kCount) {
      std::string s(8 + gen() % 17, ' ');
      for (char &c : s) c = alphabet[gen() % (sizeof alphabet - 1)];
      if (seen.insert(s).second) storage.push_back(std::move(s));
    }
    for (size_t i = 0; i < kCount; ++i) {
      hits.push_back(storage[2 * i].c_str());
      misses.push_back(storage[2 * i + 1].c_str());
    }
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

size_t string_hasher(const void *s, size_t n) { return hash_string(static_cast<const char *>(s), n); }
bool string_comparator(const void *a, const void *b) {
  return strcmp(static_cast<const char *>(a), static_cast<const char *>(b)) == 0;
}

using pointer_set = std::unordered_set<const void *, rotated_pointer_hash>;
using string_set = std::unordered_set<const char *, polynomial_string_hash, string_equal>;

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

template <class Inputs, class Make>
void table_insert(benchmark::State &state, const Inputs &in, Make make) {
  for (auto _ : state) {
    hash_table *t = make();
    fill(t, in.hits);
    state.PauseTiming();
    if (hash_get_n_entries(t) != kCount) state.SkipWithError("lost entries");
    hash_free(t);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Set, class Inputs> void set_insert(benchmark::State &state, const Inputs &in) {
  for (auto _ : state) {
    Set s;
    set_fill(s, in.hits);
    state.PauseTiming();
    if (s.size() != kCount) state.SkipWithError("lost entries");
    Set().swap(s);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Inputs, class Make>
void table_lookup(benchmark::State &state, const Inputs &in, Make make, bool hits) {
  hash_table *t = make();
  fill(t, in.hits);
  const auto &keys = hits ? in.hits : in.misses;
  for (auto _ : state) {
    const size_t found = count_found(t, keys);
    if (found != (hits ? kCount : 0)) state.SkipWithError("wrong answers");
  }
  hash_free(t);
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Set, class Inputs>
void set_lookup(benchmark::State &state, const Inputs &in, bool hits) {
  Set s;
  set_fill(s, in.hits);
  const auto &keys = hits ? in.hits : in.misses;
  for (auto _ : state) {
    const size_t found = set_count_found(s, keys);
    if (found != (hits ? kCount : 0)) state.SkipWithError("wrong answers");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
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
  state.SetItemsProcessed(state.iterations() * kCount);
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
  state.SetItemsProcessed(state.iterations() * kCount);
}

void register_all() {
  using benchmark::RegisterBenchmark;
  auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };

  ms(RegisterBenchmark("pointer_insert/portkit",
                       [](benchmark::State &s) { table_insert(s, pointers(), pointer_table); }));
  ms(RegisterBenchmark("pointer_insert/peer",
                       [](benchmark::State &s) { set_insert<pointer_set>(s, pointers()); }));
  ms(RegisterBenchmark("pointer_lookup_hit/portkit", [](benchmark::State &s) {
    table_lookup(s, pointers(), pointer_table, true);
  }));
  ms(RegisterBenchmark("pointer_lookup_hit/peer",
                       [](benchmark::State &s) { set_lookup<pointer_set>(s, pointers(), true); }));
  ms(RegisterBenchmark("pointer_lookup_miss/portkit", [](benchmark::State &s) {
    table_lookup(s, pointers(), pointer_table, false);
  }));
  ms(RegisterBenchmark("pointer_lookup_miss/peer",
                       [](benchmark::State &s) { set_lookup<pointer_set>(s, pointers(), false); }));
  ms(RegisterBenchmark("pointer_delete/portkit",
                       [](benchmark::State &s) { table_delete(s, pointers(), pointer_table); }));
  ms(RegisterBenchmark("pointer_delete/peer",
                       [](benchmark::State &s) { set_delete<pointer_set>(s, pointers()); }));

  ms(RegisterBenchmark("string_insert/portkit",
                       [](benchmark::State &s) { table_insert(s, strings(), string_table); }));
  ms(RegisterBenchmark("string_insert/peer",
                       [](benchmark::State &s) { set_insert<string_set>(s, strings()); }));
  ms(RegisterBenchmark("string_lookup_hit/portkit", [](benchmark::State &s) {
    table_lookup(s, strings(), string_table, true);
  }));
  ms(RegisterBenchmark("string_lookup_hit/peer",
                       [](benchmark::State &s) { set_lookup<string_set>(s, strings(), true); }));
  ms(RegisterBenchmark("string_lookup_miss/portkit", [](benchmark::State &s) {
    table_lookup(s, strings(), string_table, false);
  }));
  ms(RegisterBenchmark("string_lookup_miss/peer",
                       [](benchmark::State &s) { set_lookup<string_set>(s, strings(), false); }));
  ms(RegisterBenchmark("string_delete/portkit",
                       [](benchmark::State &s) { table_delete(s, strings(), string_table); }));
  ms(RegisterBenchmark("string_delete/peer",
                       [](benchmark::State &s) { set_delete<string_set>(s, strings()); }));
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

size_t heap_in_use() { return mallinfo2().uordblks; }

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

void pair_set_insert_bench(benchmark::State &state) {
  const auto &in = pairs().pairs;
  double bytes = 0;
  for (auto _ : state) {
    const size_t before = heap_in_use();
    auto *set = new pair_set;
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

const bool registered = [] {
  register_all();
  benchmark::RegisterBenchmark("di_set_insert/portkit", di_set_insert_bench)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("di_set_insert/peer", pair_set_insert_bench)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
