// The allocation-failure wrappers themselves. The tests' own allocations go
// through the opaque calls, as a test's must.
#include "support/alloc-fail.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Allocates three blocks; returns how many it got, freeing them all.
int three_allocations() {
  void *p[3];
  int got = 0;
  p[0] = alloc_fail::opaque_malloc(8);
  p[1] = alloc_fail::opaque_calloc(2, 8);
  p[2] = alloc_fail::opaque_realloc(nullptr, 8);
  for (void *q : p) {
    got += q != nullptr;
    free(q);
  }
  return got;
}

TEST(AllocFail, FailsExactlyTheNthAllocation) {
  alloc_fail::fail_nth(2);
  errno = 0;
  void *a = alloc_fail::opaque_malloc(1);
  void *b = alloc_fail::opaque_calloc(1, 1);
  const int err = errno;
  void *c = alloc_fail::opaque_realloc(nullptr, 1);
  const bool hit = alloc_fail::injected();
  const long n = alloc_fail::count();
  alloc_fail::reset();
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(err, ENOMEM);
  EXPECT_NE(c, nullptr);
  EXPECT_TRUE(hit);
  EXPECT_EQ(n, 3);
  free(a);
  free(c);
}

TEST(AllocFail, FailFromFailsEveryLaterAllocation) {
  alloc_fail::fail_from(2);
  const int got = three_allocations();
  alloc_fail::reset();
  EXPECT_EQ(got, 1);
}

// Each run's outcome of three allocations, 'o' for one that succeeded:
// first with each failing alone, then with each and all after it failing.
TEST(AllocFail, SweepFailsEachAllocationAloneThenFromThereOn) {
  std::vector<std::string> runs;
  const long points = alloc_fail::sweep([&] {
    std::string outcome;
    for (int i = 0; i < 3; ++i) {
      void *p = alloc_fail::opaque_malloc(8);
      outcome += p != nullptr ? 'o' : 'x';
      free(p);
    }
    runs.push_back(outcome);
  });
  EXPECT_EQ(points, 3);
  EXPECT_EQ(runs,
            (std::vector<std::string>{"xoo", "oxo", "oox", "ooo", "xxx", "oxx", "oox", "ooo"}));
  EXPECT_FALSE(alloc_fail::injected());
}

// The three-step form: setup and verification allocate freely, only the
// operation between them meets the failure.
TEST(AllocFail, SweepWithSetupFailsOnlyTheOperation) {
  std::vector<std::string> runs;
  const long points = alloc_fail::sweep([] { return std::string(); },
                                        [](std::string &outcome) {
                                          for (int i = 0; i < 2; ++i) {
                                            void *p = alloc_fail::opaque_malloc(8);
                                            outcome += p != nullptr ? 'o' : 'x';
                                            free(p);
                                          }
                                          return 0;
                                        },
                                        [&](std::string &outcome, int, bool hit) {
                                          void *p = alloc_fail::opaque_malloc(8);
                                          EXPECT_NE(p, nullptr);
                                          free(p);
                                          runs.push_back(outcome + (hit ? "!" : ""));
                                        });
  EXPECT_EQ(points, 2);
  EXPECT_EQ(runs, (std::vector<std::string>{"xo!", "ox!", "oo", "xx!", "ox!", "oo"}));
}

// The C library's own allocations (here strdup's) are not the code under
// test: they neither fail nor count, while the test's own do.
TEST(AllocFail, RuntimeAllocationsAreNeitherFailedNorCounted) {
  alloc_fail::fail_from(1);
  char *copy = strdup("runtime");
  const long after_runtime = alloc_fail::count();
  void *own = alloc_fail::opaque_malloc(4);
  const long after_own = alloc_fail::count();
  alloc_fail::reset();
  EXPECT_NE(copy, nullptr);
  EXPECT_EQ(after_runtime, 0);
  EXPECT_EQ(own, nullptr);
  EXPECT_EQ(after_own, 1);
  free(copy);
}

} // namespace
