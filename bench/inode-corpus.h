// File identities for the di-set and ino-map benchmarks, in two corpora:
// - realistic: 4 devices; inode numbers dense in groups (a directory's files
//   were made together), the groups spread over each device's range, in the
//   order a tree walk meets them, mostly on one device and now and then on
//   another (mount points);
// - random: the same devices with random 64-bit inode numbers, half of them
//   at or above 2^63, which the device-inode set folds through its map.
// Each comes with its members shuffled (lookups ask in another order than
// the walk) and as many pairs that are not members, from the same devices.
#ifndef PORTKIT_BENCH_INODE_CORPUS_H
#define PORTKIT_BENCH_INODE_CORPUS_H

#include <malloc.h>
#include <stdint.h>
#include <sys/types.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

namespace inode_corpus {

enum class kind { realistic, random };

inline const char *name(kind k) { return k == kind::realistic ? "realistic" : "random"; }

using file_id = std::pair<dev_t, ino_t>;

struct corpus {
  std::vector<file_id> members;  // in walk order
  std::vector<file_id> shuffled; // the members in another order
  std::vector<file_id> misses;   // pairs that are not members
};

struct id_hash {
  size_t operator()(const file_id &p) const { return p.second * 31 + p.first; }
};

inline const corpus &get(kind k, size_t n) {
  static std::map<std::pair<kind, size_t>, corpus> made;
  auto it = made.find({k, n});
  if (it != made.end()) return it->second;
  corpus &c = made[{k, n}];
  std::mt19937_64 gen(k == kind::realistic ? 11 : 12);
  std::unordered_set<file_id, id_hash> seen;
  constexpr dev_t kDevices[] = {2049, 2050, 64768, 66305};
  const ino_t range = n * 8 + 4096; // each device's inode numbers in use
  size_t device = 0;
  // Members first, then as many misses, from the same stream of pairs.
  while (c.misses.size() < n) {
    if (k == kind::random) {
      const file_id id{kDevices[gen() % 4], static_cast<ino_t>(gen())};
      if (!seen.insert(id).second) continue;
      (c.members.size() < n ? c.members : c.misses).push_back(id);
      continue;
    }
    if (gen() % 16 == 0) device = gen() % 4;
    const ino_t start = 1 + gen() % range;
    const size_t group = 1 + gen() % 48;
    for (size_t i = 0; i < group && c.misses.size() < n; ++i) {
      const file_id id{kDevices[device], start + i + (gen() % 8 == 0)};
      if (!seen.insert(id).second) continue;
      (c.members.size() < n ? c.members : c.misses).push_back(id);
    }
  }
  c.shuffled = c.members;
  std::shuffle(c.shuffled.begin(), c.shuffled.end(), gen);
  std::shuffle(c.misses.begin(), c.misses.end(), gen);
  return c;
}

// Both the heap proper and the blocks big enough for malloc to map apart.
inline size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

constexpr size_t kSizes[] = {1000, 10000, 100000, 1000000};

inline const char *size_name(size_t n) {
  switch (n) {
  case 1000: return "1e3";
  case 10000: return "1e4";
  case 100000: return "1e5";
  default: return "1e6";
  }
}

} // namespace inode_corpus

#endif
