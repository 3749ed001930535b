// The inode number map against std::unordered_map<ino_t, size_t> handing
// out the next number to each new key: numbering every inode number of a
// corpus of inode-corpus.h into a new map (creation and destruction
// included on both sides), and asking again for every one of them, in
// shuffled order, of a map that holds them all. 1e3 to 1e6 numbers; the
// first case also reports the heap bytes per entry (bytes_per_entry),
// measured once before the timed runs.
#include <portkit/ino-map.h>

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "inode-corpus.h"

namespace {

using inode_corpus::kind;

constexpr const char kPeer[] = "std::unordered_map<ino_t, size_t>";

// The inode numbers of a corpus (every member's), in walk order and
// shuffled.
struct numbers {
  std::vector<ino_t> walk, shuffled;
};

// Builds each (kind, size) pair once and keeps it for the life of the process. The returned
// reference stays valid while later corpora are added, because std::map never moves its nodes.
const numbers &numbers_of(kind k, size_t n) {
  static std::map<std::pair<kind, size_t>, numbers> made;
  auto it = made.find({k, n});
  if (it != made.end()) return it->second;
  numbers &out = made[{k, n}];
  const auto &c = inode_corpus::get(k, n);
  // Two devices can use the same inode number, and the map under test has no device in its key, so
  // repeats are dropped. Both lists may therefore be shorter than n.
  std::unordered_set<ino_t> seen;
  for (const auto &id : c.members)
    if (seen.insert(id.second).second) out.walk.push_back(id.second);
  // The first loop filled the set and this one drains it: erase succeeds only at a number's first
  // appearance, so shuffled holds exactly the numbers of walk, once each.
  for (const auto &id : c.shuffled)
    if (seen.erase(id.second) != 0) out.shuffled.push_back(id.second);
  return out;
}

struct peer_map {
  std::unordered_map<ino_t, size_t> map;
  size_t next;
  explicit peer_map(size_t start) : next(start) {}
  size_t insert(ino_t ino) {
    // A key already present keeps its old number, and added is then false, which leaves next
    // alone. From start 7, inserting 100, 200, 100 returns 7, 8, 7 and ends with next at 9.
    const auto [it, added] = map.try_emplace(ino, next);
    next += added;
    return it->second;
  }
};

constexpr size_t kStart = 7;

void ours_new(benchmark::State &state, kind k, size_t n) {
  const auto &in = numbers_of(k, n).walk;
  // Read after numbers_of has built its lists, so that their memory is not counted as the map's.
  const size_t before = inode_corpus::heap_in_use();
  ino_map *probe = ino_map_alloc(kStart);
  for (ino_t ino : in)
    if (ino_map_insert(probe, ino) == INO_MAP_INSERT_FAILURE) return state.SkipWithError("memory");
  // Taken while the probe is still alive; the difference covers the whole map, not only its
  // entries.
  const double bytes = static_cast<double>(inode_corpus::heap_in_use() - before);
  ino_map_free(probe);
  for (auto _ : state) {
    ino_map *map = ino_map_alloc(kStart);
    size_t sum = 0;
    for (ino_t ino : in) sum += ino_map_insert(map, ino);
    // Keeps the sum observable, so the compiler cannot discard the results of the inserts.
    benchmark::DoNotOptimize(sum);
    // The input has no duplicates, so each insert must use up one number: 1000 distinct inodes
    // starting from 7 end at 1007.
    if (map->next_number != kStart + in.size()) state.SkipWithError("wrong numbers");
    ino_map_free(map);
  }
  state.counters["bytes_per_entry"] = bytes / static_cast<double>(in.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void peer_new(benchmark::State &state, kind k, size_t n) {
  const auto &in = numbers_of(k, n).walk;
  const size_t before = inode_corpus::heap_in_use();
  double bytes;
  {
    // The inner scope destroys the probe before timing starts, but only after bytes has been read.
    peer_map probe(kStart);
    for (ino_t ino : in) probe.insert(ino);
    bytes = static_cast<double>(inode_corpus::heap_in_use() - before);
  }
  for (auto _ : state) {
    // Constructed and destroyed within each iteration, so both costs are timed, matching the alloc
    // and free in ours_new.
    peer_map map(kStart);
    size_t sum = 0;
    for (ino_t ino : in) sum += map.insert(ino);
    benchmark::DoNotOptimize(sum);
    if (map.next != kStart + in.size()) state.SkipWithError("wrong numbers");
  }
  state.counters["bytes_per_entry"] = bytes / static_cast<double>(in.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The map is filled before the timed loop, so every timed insert finds its key and returns the
// number it already has.
void ours_seen(benchmark::State &state, kind k, size_t n) {
  const numbers &in = numbers_of(k, n);
  ino_map *map = ino_map_alloc(kStart);
  for (ino_t ino : in.walk)
    if (ino_map_insert(map, ino) == INO_MAP_INSERT_FAILURE) return state.SkipWithError("memory");
  for (auto _ : state) {
    size_t sum = 0;
    for (ino_t ino : in.shuffled) sum += ino_map_insert(map, ino);
    benchmark::DoNotOptimize(sum);
  }
  // Checked once after all the iterations: a timed insert that took a key for new would have
  // pushed the counter past the number of distinct inodes.
  if (map->next_number != kStart + in.walk.size()) state.SkipWithError("wrong numbers");
  ino_map_free(map);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.shuffled.size()));
}

void peer_seen(benchmark::State &state, kind k, size_t n) {
  const numbers &in = numbers_of(k, n);
  peer_map map(kStart);
  for (ino_t ino : in.walk) map.insert(ino);
  for (auto _ : state) {
    size_t sum = 0;
    for (ino_t ino : in.shuffled) sum += map.insert(ino);
    benchmark::DoNotOptimize(sum);
  }
  if (map.next != kStart + in.walk.size()) state.SkipWithError("wrong numbers");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.shuffled.size()));
}

// Runs during static initialization, so the cases are registered before main lists or runs them.
[[maybe_unused]] const bool kRegistered = [] {
  for (kind k : {kind::realistic, kind::random}) {
    for (size_t n : inode_corpus::kSizes) {
      // The trailing slash separates case from side, as main.cc expects:
      // "insert-new-random-1e3/portkit" is side "portkit" of case "insert-new-random-1e3".
      const std::string tail =
          std::string("-") + inode_corpus::name(k) + "-" + inode_corpus::size_name(n) + "/";
      // k and n are captured by value because the benchmark runs long after these loops have
      // ended.
      benchmark::RegisterBenchmark(("insert-new" + tail + "portkit").c_str(),
                                   [=](benchmark::State &s) { ours_new(s, k, n); });
      benchmark::RegisterBenchmark(("insert-new" + tail + kPeer).c_str(),
                                   [=](benchmark::State &s) { peer_new(s, k, n); });
      benchmark::RegisterBenchmark(("insert-seen" + tail + "portkit").c_str(),
                                   [=](benchmark::State &s) { ours_seen(s, k, n); });
      benchmark::RegisterBenchmark(("insert-seen" + tail + kPeer).c_str(),
                                   [=](benchmark::State &s) { peer_seen(s, k, n); });
    }
  }
  return true;
}();

} // namespace
