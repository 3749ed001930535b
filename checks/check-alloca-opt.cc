// check-alloca-opt: many stack allocations of mixed sizes, up to about
// 500 KB, each released as its function returns. Passes by not crashing;
// the driver makes sure the stack limit allows the largest.
#include <alloca.h>
#include <stddef.h>

namespace {

void do_allocation(size_t n) {
  void *p = alloca(n);
  // Not touched, but it must not be optimised away either.
  __asm__ volatile("" : : "r"(p) : "memory");
}

} // namespace

// Every call goes through the pointer, so the calls cannot be folded.
void (*func)(size_t) = do_allocation;

int main() {
  constexpr size_t kSizes[] = {34, 134, 399, 510823, 129321, 0, 4070, 4095, 1, 16582};
  for (int i = 0; i < 100000; ++i)
    for (size_t n : kSizes) func(n);
  return 0;
}
