// The device-inode set against std::unordered_set of (device, inode) pairs:
// insertion of every member into a new set (creation and destruction
// included on both sides), lookups of every member in shuffled order and of
// as many non-members, on the two corpora of inode-corpus.h at 1e3 to 1e6
// members. The insertion cases also report the heap bytes per member of the
// full set (bytes_per_member), measured once before the timed runs.
#include <portkit/di-set.h>

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "inode-corpus.h"

namespace {

using inode_corpus::corpus;
using inode_corpus::kind;
using peer_set = std::unordered_set<inode_corpus::file_id, inode_corpus::id_hash>;

// The last part of the peer's row names, shared by its insertion and lookup cases.
constexpr const char kPeer[] = "std::unordered_set<pair<dev_t, ino_t>>";

// Returns a set of every member in corpus order, which the caller must free, or null if the
// allocation or an insertion fails.
di_set *filled_set(const corpus &c) {
  di_set *set = di_set_alloc();
  if (set == nullptr) return nullptr;
  for (const auto &[dev, ino] : c.members) {
    // Only 1 counts as success, so a repeated member would fail the fill as well: the members must
    // be distinct. The partial set is freed before returning.
    if (di_set_insert(set, dev, ino) != 1) {
      di_set_free(set);
      return nullptr;
    }
  }
  return set;
}

void ours_insert(benchmark::State &state, kind k, size_t n) {
  const corpus &c = inode_corpus::get(k, n);
  // Read after the corpus is fetched, so that memory taken by the corpus is not charged to the
  // set.
  const size_t before = inode_corpus::heap_in_use();
  di_set *probe = filled_set(c);
  if (probe == nullptr) return state.SkipWithError("insertion failed");
  // The probe must still be alive here, as the difference is what the full set holds.
  const double bytes = static_cast<double>(inode_corpus::heap_in_use() - before);
  di_set_free(probe);
  for (auto _ : state) {
    di_set *set = di_set_alloc();
    int added = 0;
    // Each new member adds 1, so the sum equals n only if every insertion took effect.
    for (const auto &[dev, ino] : c.members) added += di_set_insert(set, dev, ino);
    if (added != static_cast<int>(n)) state.SkipWithError("lost members");
    di_set_free(set);
  }
  state.counters["bytes_per_member"] = bytes / static_cast<double>(n);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void peer_insert(benchmark::State &state, kind k, size_t n) {
  const corpus &c = inode_corpus::get(k, n);
  const size_t before = inode_corpus::heap_in_use();
  double bytes;
  {
    // The inner scope destroys this set before the timed loop, as di_set_free does for the probe
    // in ours_insert.
    peer_set set(c.members.begin(), c.members.end());
    bytes = static_cast<double>(inode_corpus::heap_in_use() - before);
  }
  for (auto _ : state) {
    // Declared inside the loop so that construction and destruction are timed, like the alloc and
    // free on the other side.
    peer_set set;
    size_t added = 0;
    for (const auto &id : c.members) added += set.insert(id).second;
    if (added != n) state.SkipWithError("lost members");
  }
  state.counters["bytes_per_member"] = bytes / static_cast<double>(n);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The set is filled once, outside the loop, so only lookups are timed.
void ours_lookup(benchmark::State &state, kind k, size_t n, bool hits) {
  const corpus &c = inode_corpus::get(k, n);
  di_set *set = filled_set(c);
  if (set == nullptr) return state.SkipWithError("insertion failed");
  const auto &asked = hits ? c.shuffled : c.misses;
  for (auto _ : state) {
    int found = 0;
    for (const auto &[dev, ino] : asked) found += di_set_lookup(set, dev, ino);
    // With n = 1000, the hits must find 1000 and the misses 0; any other sum means a wrong answer.
    if (found != (hits ? static_cast<int>(n) : 0)) state.SkipWithError("wrong answers");
  }
  di_set_free(set);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void peer_lookup(benchmark::State &state, kind k, size_t n, bool hits) {
  const corpus &c = inode_corpus::get(k, n);
  const peer_set set(c.members.begin(), c.members.end());
  const auto &asked = hits ? c.shuffled : c.misses;
  for (auto _ : state) {
    size_t found = 0;
    // Each comparison adds 1 for a key found and 0 otherwise, giving the same count as in
    // ours_lookup.
    for (const auto &id : asked) found += set.find(id) != set.end();
    if (found != (hits ? n : 0)) state.SkipWithError("wrong answers");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The lambda registers the cases as a side effect of initializing this constant, whose value
// nothing reads. Each kind and size gets six rows: two insertions, two lookups that hit and two
// that miss.
[[maybe_unused]] const bool kRegistered = [] {
  for (kind k : {kind::realistic, kind::random}) {
    for (size_t n : inode_corpus::kSizes) {
      const std::string tail =
          std::string("-") + inode_corpus::name(k) + "-" + inode_corpus::size_name(n) + "/";
      // The lambdas run long after these loops have ended, so they capture k, n and hits by value.
      benchmark::RegisterBenchmark(("insert" + tail + "portkit").c_str(),
                                   [=](benchmark::State &s) { ours_insert(s, k, n); });
      benchmark::RegisterBenchmark(("insert" + tail + kPeer).c_str(),
                                   [=](benchmark::State &s) { peer_insert(s, k, n); });
      for (bool hits : {true, false}) {
        const std::string what = hits ? "lookup-hit" : "lookup-miss";
        benchmark::RegisterBenchmark((what + tail + "portkit").c_str(),
                                     [=](benchmark::State &s) { ours_lookup(s, k, n, hits); });
        benchmark::RegisterBenchmark((what + tail + kPeer).c_str(),
                                     [=](benchmark::State &s) { peer_lookup(s, k, n, hits); });
      }
    }
  }
  return true;
}();

} // namespace
