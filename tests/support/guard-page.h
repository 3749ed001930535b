// Memory that ends where an inaccessible page begins, for tests of code that
// must not read past the end of what it is given: such a read faults.
#ifndef PORTKIT_TESTS_GUARD_PAGE_H
#define PORTKIT_TESTS_GUARD_PAGE_H

#include <gtest/gtest.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

class GuardedPages {
public:
  // PAGES accessible pages, then the inaccessible one.
  explicit GuardedPages(size_t pages = 1)
      : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))), size_(pages * page_) {
    void *m =
        mmap(nullptr, size_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    if (m == MAP_FAILED) return;
    base_ = static_cast<unsigned char *>(m);
    EXPECT_EQ(mprotect(base_ + size_, page_, PROT_NONE), 0);
  }
  ~GuardedPages() {
    if (base_ != nullptr) munmap(base_, size_ + page_);
  }
  GuardedPages(const GuardedPages &) = delete;
  GuardedPages &operator=(const GuardedPages &) = delete;

  unsigned char *begin() const { return base_; }
  // The first inaccessible byte.
  unsigned char *end() const { return base_ + size_; }
  // The accessible bytes.
  size_t size() const { return size_; }

  // Copies N bytes from SRC to end SLACK bytes before end(); returns the copy.
  unsigned char *place(const void *src, size_t n, size_t slack = 0) const {
    unsigned char *p = end() - slack - n;
    memcpy(p, src, n);
    return p;
  }

private:
  size_t page_;
  size_t size_;
  unsigned char *base_ = nullptr;
};

#endif
