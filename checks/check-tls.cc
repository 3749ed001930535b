// check-tls: thread-specific storage under 16 threads that keep swapping
// their values between 4 keys at random; the keys are created in one order
// in the first pass and the reverse order in the second.
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <portkit/fflush.h>

namespace {

constexpr int kThreads = 16;
static_assert(kThreads <= 16, "a thread's number is the four-bit tag of its values");
constexpr int kKeys = 4;
constexpr int kSwaps = 50000;
constexpr int kPasses = 2;

pthread_key_t mykeys[kKeys];

// About one call in four gives the processor away, so the threads
// interleave in ever different ways.
void perhaps_yield() {
  if ((rand() & 0x18) == 0) sched_yield();
}

void *worker_thread(void *arg) {
  const unsigned int id = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(arg));
  uint32_t values[kKeys];

  for (uint32_t &value : values) {
    value = (static_cast<unsigned int>(rand() >> 3) % 1000000) * 16 + id;
    if (value % 16 != id) abort();
  }
  perhaps_yield();

  for (pthread_key_t key : mykeys)
    if (pthread_getspecific(key) != nullptr) abort();
  perhaps_yield();

  for (int i = 0; i < kKeys; ++i) {
    uint32_t *cell = static_cast<uint32_t *>(malloc(sizeof *cell));
    if (cell == nullptr) abort();
    *cell = values[i];
    if (pthread_setspecific(mykeys[i], cell) != 0) abort();
  }
  perhaps_yield();

  for (int n = 0; n < kSwaps; ++n) {
    const int a = (rand() >> 3) % kKeys;
    const int b = (rand() >> 3) % kKeys;
    if (a != b) {
      void *va = pthread_getspecific(mykeys[a]);
      void *vb = pthread_getspecific(mykeys[b]);
      if (pthread_setspecific(mykeys[a], vb) != 0) abort();
      if (pthread_setspecific(mykeys[b], va) != 0) abort();
    }
    perhaps_yield();
  }

  // The cells are permuted among the keys, but every one is still there.
  for (pthread_key_t key : mykeys)
    if ((*static_cast<uint32_t *>(pthread_getspecific(key)) & 0xf) != id) abort();
  perhaps_yield();
  return nullptr;
}

} // namespace

int main() {
  fputs("Starting check_tls ...", stdout);
  rpl_fflush(stdout);

  for (int pass = 0; pass < kPasses; ++pass) {
    for (int i = 0; i < kKeys; ++i) {
      const int slot = pass == 0 ? i : kKeys - 1 - i;
      if (pthread_key_create(&mykeys[slot], free) != 0) abort();
    }

    // Each worker is told its number, 0 to 15, the tag in the low four bits
    // of its values: a value that reached another thread's keys shows.
    pthread_t threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
      void *id = reinterpret_cast<void *>(static_cast<uintptr_t>(t));
      if (pthread_create(&threads[t], nullptr, worker_thread, id) != 0) abort();
    }
    for (pthread_t thread : threads)
      if (pthread_join(thread, nullptr) != 0) abort();

    for (pthread_key_t key : mykeys)
      if (pthread_key_delete(key) != 0) abort();
  }

  puts(" OK");
  rpl_fflush(stdout);
  return 0;
}
