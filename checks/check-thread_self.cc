// check-thread_self: the calling thread's identity, asked for only when
// the thread library is in the process. This program is not linked with
// it, so presence is decided at run time through weak references.
#include <pthread.h>

#pragma weak pthread_self
#pragma weak pthread_cancel

namespace {

// A thread-library function that a program without threads has no reason
// to pull in: its address is null unless the library is loaded.
bool pthread_in_use() { return &pthread_cancel != nullptr; }

} // namespace

pthread_t main_thread;

int main() {
  main_thread = pthread_in_use() ? pthread_self() : 0;
  // With the library present, a thread always has an identity.
  return pthread_in_use() && main_thread == 0 ? 1 : 0;
}
