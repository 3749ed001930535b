// Read streams over given bytes, of the three kinds the stream-buffer
// modules must handle: a regular file (seekable), a pipe (not seekable) and
// a memory stream (no descriptor at all).
#ifndef PORTKIT_TESTS_FREAD_SOURCES_H
#define PORTKIT_TESTS_FREAD_SOURCES_H

#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace fread_sources {

enum class Kind { kFile, kPipe, kMemory };

inline const char *name(Kind k) {
  return k == Kind::kFile ? "file" : k == Kind::kPipe ? "pipe" : "memory";
}

// Owns the stream and whatever feeds it. BUFFER_SIZE, when not 0, is given
// to setvbuf so that short contents span several buffer fills.
class Source {
public:
  Source(Kind kind, const std::string &content, size_t buffer_size = 0) : content_(content) {
    switch (kind) {
    case Kind::kFile: {
      char name[] = "/tmp/portkit-fread-XXXXXX";
      const int fd = mkstemp(name);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
      ::close(fd);
      fp_ = fopen(name, "r");
      unlink(name);
      break;
    }
    case Kind::kPipe: {
      // A reader that stops early must not leave the writer blocked.
      signal(SIGPIPE, SIG_IGN);
      int fds[2];
      EXPECT_EQ(pipe(fds), 0);
      fp_ = fdopen(fds[0], "r");
      writer_ = std::thread([wfd = fds[1], this] {
        for (size_t done = 0; done < content_.size();) {
          const ssize_t n = write(wfd, content_.data() + done, content_.size() - done);
          if (n <= 0) break;
          done += static_cast<size_t>(n);
        }
        ::close(wfd);
      });
      break;
    }
    case Kind::kMemory:
      // fmemopen wants a writable buffer of at least one byte.
      memory_ = content_ + '\0';
      fp_ = fmemopen(memory_.data(), content_.size(), "r");
      break;
    }
    EXPECT_NE(fp_, nullptr);
    // glibc takes the size only together with a buffer.
    if (fp_ != nullptr && buffer_size != 0) {
      buffer_.resize(buffer_size);
      setvbuf(fp_, buffer_.data(), _IOFBF, buffer_size);
    }
  }
  ~Source() { close(); }
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;

  FILE *fp() const { return fp_; }
  void close() {
    if (fp_ != nullptr) fclose(fp_);
    fp_ = nullptr;
    if (writer_.joinable()) writer_.join();
  }

private:
  FILE *fp_ = nullptr;
  std::string content_;
  std::string memory_;
  std::string buffer_;
  std::thread writer_;
};

// Printable bytes with a newline now and then, from a fixed seed.
inline std::string sample_text(size_t n, unsigned seed = 1) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = (seed >> 16) % 64;
    s[i] = r == 0 ? '\n' : static_cast<char>('0' + r);
  }
  return s;
}

// A read stream (no descriptor) whose first read hands out PREFIX and whose
// every later read fails with EIO; an empty PREFIX fails at once. The
// stream owns its state: close it with fclose.
inline FILE *failing_after(const std::string &prefix) {
  struct state {
    std::string prefix;
    bool handed_out;
  };
  cookie_io_functions_t io = {};
  io.read = [](void *cookie, char *buf, size_t size) -> ssize_t {
    auto *st = static_cast<state *>(cookie);
    if (st->handed_out || st->prefix.empty()) {
      errno = EIO;
      return -1;
    }
    st->handed_out = true;
    const size_t n = st->prefix.size() < size ? st->prefix.size() : size;
    memcpy(buf, st->prefix.data(), n);
    return static_cast<ssize_t>(n);
  };
  io.close = [](void *cookie) -> int {
    delete static_cast<state *>(cookie);
    return 0;
  };
  auto *st = new state{prefix, false};
  FILE *fp = fopencookie(st, "r", io);
  if (fp == nullptr) delete st;
  return fp;
}

} // namespace fread_sources

#endif
