// Model-based: a random sequence of insertions, lookups, deletions, clears
// and rehashes is applied to a hash table and to std::unordered_set side by
// side. After every step the table must hold every invariant of the module
// (broken_invariant) and as many entries as the model, and every few steps
// and at the end exactly the model's entries, in the same order by every way
// of iterating. The first bytes choose the hasher (the default one, a fair
// one, or one that crowds everything into a few chains) and the tuning (the
// default, one that also shrinks, or bucket-count sizes).
#include <portkit/internal/hash/hash-buckets.h>
#include <portkit/hash.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <unordered_set>
#include <vector>

namespace {

void *V(uintptr_t k) { return reinterpret_cast<void *>(k + 1); }

size_t fair_hasher(const void *e, size_t n) { return reinterpret_cast<uintptr_t>(e) % n; }
size_t crowding_hasher(const void *e, size_t n) {
  return (reinterpret_cast<uintptr_t>(e) % 5) * 3 % n;
}

const hash_tuning shrinking = {0.3f, 0.5f, 0.8f, 1.5f, false};
const hash_tuning by_buckets = {0.2f, 0.7f, 0.6f, 2.0f, true};

void require(bool ok) {
  if (!ok) abort();
}

struct input {
  const uint8_t *p, *end;
  bool more() const { return p < end; }
  unsigned byte() { return p < end ? *p++ : 0; }
  uintptr_t key() { // 0..1023
    const uintptr_t low = byte();
    return low | (byte() & 3) << 8;
  }
};

// What must hold after every step.
void consistent(const hash_table *t, const std::unordered_set<uintptr_t> &model) {
  require(portkit::hash_impl::broken_invariant(t) == nullptr);
  require(hash_table_ok(t));
  require(hash_get_n_entries(t) == model.size());
}

// The table holds exactly the model's entries.
void agree(const hash_table *t, const std::unordered_set<uintptr_t> &model) {
  consistent(t, model);
  std::vector<void *> entries(model.size() + 1);
  require(hash_get_entries(t, entries.data(), entries.size()) == model.size());
  size_t walked = 0;
  for (void *e = hash_get_first(t); e != nullptr; e = hash_get_next(t, e)) {
    require(e == entries[walked]);
    require(model.count(reinterpret_cast<uintptr_t>(e) - 1) == 1);
    ++walked;
  }
  require(walked == model.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  input in{data, data + size};
  const hash_hasher hashers[] = {nullptr, fair_hasher, crowding_hasher};
  const hash_tuning *tunings[] = {nullptr, &shrinking, &by_buckets};
  const hash_hasher hasher = hashers[in.byte() % 3];
  const hash_tuning *tuning = tunings[in.byte() % 3];

  hash_table *t = hash_initialize(in.byte(), tuning, hasher, nullptr, nullptr);
  require(t != nullptr);
  std::unordered_set<uintptr_t> model;
  consistent(t, model);
  unsigned steps = 0;

  while (in.more()) {
    const unsigned op = in.byte() % 8;
    const uintptr_t k = in.key();
    switch (op) {
    case 0:
      require(hash_insert(t, V(k)) == V(k));
      model.insert(k);
      break;
    case 1:
    case 2: {
      const void *matched = nullptr;
      const int r =
          op == 1 ? hash_insert_if_absent(t, V(k), &matched) : hash_insert0(t, V(k), &matched);
      const bool fresh = model.insert(k).second;
      require(r == (fresh ? 1 : 0));
      require(fresh ? matched == nullptr : matched == V(k));
      break;
    }
    case 3: require(hash_lookup(t, V(k)) == (model.count(k) ? V(k) : nullptr)); break;
    case 4: require(hash_delete(t, V(k)) == (model.erase(k) ? V(k) : nullptr)); break;
    case 5:
      if (k % 8 == 0) {
        hash_clear(t);
        model.clear();
      }
      break;
    case 6:
      require(hash_rehash(t, k));
      require(hash_get_n_buckets(t) == portkit::hash_impl::compute_bucket_size(k, t->tuning));
      break;
    case 7:
      // A run of fresh keys, so tables really grow.
      for (uintptr_t i = 0; i < k % 64; ++i) {
        const uintptr_t key = 1024 + (k * 64 + i) % 4096;
        require(hash_insert(t, V(key)) == V(key));
        model.insert(key);
      }
      break;
    }
    consistent(t, model);
    if (++steps % 16 == 0) agree(t, model);
  }
  agree(t, model);
  hash_free(t);
  return 0;
}
