// The functions documented as safe to call from several threads at once,
// called from 8 threads at the same time: every answer must be the one the
// same call gives with the process to itself. Containers and streams are
// one per thread, as their contracts ask. Under the thread sanitizer this
// also proves the calls free of data races.
#include <portkit/di-set.h>
#include <portkit/dup-safer.h>
#include <portkit/fcntl.h>
#include <portkit/filevercmp.h>
#include <portkit/getndelim2.h>
#include <portkit/hash.h>
#include <portkit/ino-map.h>
#include <portkit/mbsalign.h>
#include <portkit/mbscasecmp.h>
#include <portkit/memcasecmp.h>
#include <portkit/memchr2.h>
#include <portkit/open-safer.h>
#include <portkit/posixtm.h>
#include <portkit/strftime.h>
#include <portkit/vasnprintf.h>
#include <portkit/xstrtoimax.h>
#include <portkit/xstrtol.h>
#include <portkit/xstrtoul.h>
#include <portkit/xstrtoumax.h>

#include <gtest/gtest.h>

#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/printf-call.h"

namespace {

// The start barrier in the stress test waits for exactly this many workers, so the count here and
// the number of threads started must agree.
constexpr int kThreads = 8;
constexpr unsigned kInputs = 150; // per function
constexpr int kRounds = 8;        // passes of each thread over every input

// Deterministic pseudo-random numbers from an input index.
uint64_t mix(uint64_t x) {
  // Adding a constant, xoring with a right shift and multiplying by an odd number can each be
  // undone modulo 2^64, so distinct inputs give distinct results. No state is kept between calls,
  // which lets any thread recompute the same value.
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::string num(long long v) { return std::to_string(v); }

// --- formatted output ---

template <class... Args> std::string format(size_t room, const char *fmt, Args... args) {
  // The room passed in must not exceed these 64 bytes, since it is what the callee is told it may
  // use. Room 0 passes a null buffer instead, so the result has to come back in allocated memory.
  char buf[64];
  size_t len = room;
  char *out = printf_call::asnprintf(room > 0 ? buf : nullptr, &len, fmt, args...);
  if (out == nullptr) return "failed " + num(errno);
  std::string s(out, len);
  // The text has already been copied into s. Only a result outside the stack buffer is heap memory
  // that this function must release.
  if (out != buf) free(out);
  return s;
}

std::string printf_job(unsigned i) {
  const uint64_t r = mix(i);
  // Room cycles with i % 3 and the format with i % 5, so every 15 consecutive inputs pair each
  // format with no buffer, a tight one and the full one.
  const size_t room = i % 3 == 0 ? 0 : (i % 3 == 1 ? 8 : 64);
  const int n = static_cast<int>(r % 100000) - 50000;
  const double d = static_cast<double>(static_cast<int64_t>(r)) / 1e9;
  const long double ld = static_cast<long double>(d) * 3;
  switch (i % 5) {
  case 0: return format(room, "%d|%5.2f|%-8s|%#x|%Lg", n, d, "abc", static_cast<unsigned>(r), ld);
  case 1:
    // Width and precision are taken from numbered arguments. For i = 6 the number is padded to
    // width 6 and the text is cut to "positi".
    return format(room, "%2$*1$d|%3$.*4$s|%5$+.3e", static_cast<int>(i % 20), n, "positional text",
                  static_cast<int>(i % 9), d);
  case 2: {
    // Starting from -1 makes a %n that stored nothing visible in the answer. Otherwise count holds
    // the number of digits %lld printed.
    int count = -1;
    const std::string s = format(room, "%lld%n|%zu|%c", static_cast<long long>(r >> 3), &count,
                                 static_cast<size_t>(i), 'A' + static_cast<int>(i % 26));
    return s + "#" + num(count);
  }
  // The second value is a zero with the sign of ld and the third an infinity with the opposite
  // sign, so the special cases of %La and %LE run as well.
  case 3: return format(room, "%Lf|%La|%LE", ld, ld * 0, -ld / 0.0L);
  default:
    // For i = 34 the zero-padded width is 4, and the text is cut to "trimme" and left-justified in
    // 10 columns. %ls converts through the locale that SharedSettings installs.
    return format(room, "%0*d|%-*.*s|%%|%hhd|%ls", static_cast<int>(i % 30), n,
                  static_cast<int>(i % 12), static_cast<int>(i % 7), "trimmed text",
                  static_cast<int>(n), L"wide");
  }
}

// --- time ---

std::string strftime_job(unsigned i) {
  // The range runs from 1940-01-02 to the end of 2069 in UTC, so times before the epoch occur too.
  // The cast precedes the subtraction to keep it signed.
  const time_t t = static_cast<time_t>(mix(i) % 4102444800ULL) - 946684800;
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) return "no local time";
  static const char *const formats[] = {
      "%Y-%m-%d %H:%M:%S %z %Z %s", "%a %A %b %B %c %x %X", "%G-W%V-%u %j %U %W %C %y %g",
      "%_10d|%-e|%010Y|%^a|%#Z|%:z %::z %:::z", "%T.%N %3N %9N %r %R %p %P %D %F"};
  char buf[256];
  // The nanoseconds stay small, so %N needs leading zeros: i = 4 gives 31676, which %9N prints as
  // 000031676.
  const size_t n = nstrftime(buf, sizeof buf, formats[i % 5], &tm, i % 7 == 0,
                             static_cast<int>(i * 7919 % 1000000000));
  return std::string(buf, n);
}

std::string posixtime_job(unsigned i) {
  // Around the hour that the zone repeats and the hour it skips, and
  // anywhere in 1970..2068.
  char stamp[32];
  const uint64_t r = mix(i);
  if (i % 3 == 0) {
    // Seconds run from 0 to 60, so a leap-second value turns up too.
    snprintf(stamp, sizeof stamp, "2027110701%02u.%02u", static_cast<unsigned>(r % 60),
             static_cast<unsigned>((r >> 8) % 61));
  } else if (i % 3 == 1) {
    // The hour is 1, 2 or 3: before, inside and after the gap in the New York zone.
    snprintf(stamp, sizeof stamp, "202703140%u%02u", static_cast<unsigned>(1 + r % 3),
             static_cast<unsigned>((r >> 8) % 60));
  } else {
    // Days go up to 31 whatever the month, so dates such as February 31 occur. Being rejected is
    // then an ordinary answer, which must be the same in every thread.
    snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u", static_cast<unsigned>(1970 + r % 99),
             static_cast<unsigned>(1 + (r >> 8) % 12), static_cast<unsigned>(1 + (r >> 16) % 31),
             static_cast<unsigned>((r >> 24) % 24), static_cast<unsigned>((r >> 32) % 60));
  }
  time_t t = 0;
  const unsigned bits = TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS;
  return std::string(stamp) + (posixtime(&t, stamp, bits) ? " = " + num(t) : " invalid");
}

// --- numbers ---

std::string xstrto_job(unsigned i) {
  static const char *const suffixes[] = {"",  "k", "K", "M", "MB", "MiB", "G", "GB", "T",  "P",
                                         "E", "Z", "Y", "b", "B",  "c",   "w", "x",  "kB", "Mi"};
  const uint64_t r = mix(i);
  const char *sign = i % 4 == 0 ? "-" : i % 4 == 1 ? " +" : "";
  std::string s = sign + num(static_cast<long long>(r % 1000000007));
  // Thirteen more zeros push nearly all of these numbers out of 64-bit range: 1000000 becomes
  // 10^19, above the signed maximum of about 9.22 * 10^18. The signs cycle by 4, so overflow is
  // met with each sign.
  if (i % 5 == 0) s += "0000000000000";
  s += suffixes[(r >> 40) % 20];
  const char *valid = "bcEGkKMPTwYZ0";
  char *end = nullptr;
  std::string out = s + ":";
  // One call per statement: the operands of + are evaluated in no fixed
  // order.
  long l = 0;
  int rc = xstrtol(s.c_str(), &end, 0, &l, valid);
  out += num(rc) + "," + num(l) + "," + num(end - s.c_str());
  unsigned long ul = 0;
  rc = xstrtoul(s.c_str(), &end, 10, &ul, valid);
  out += "|" + num(rc) + "," + std::to_string(ul);
  intmax_t im = 0;
  rc = xstrtoimax(s.c_str(), nullptr, 0, &im, valid);
  out += "|" + num(rc) + "," + num(im);
  uintmax_t um = 0;
  rc = xstrtoumax(s.c_str(), &end, 0, &um, i % 2 ? valid : nullptr);
  out += "|" + num(rc) + "," + std::to_string(um) + "," + num(end - s.c_str());
  return out;
}

// --- text ---

std::string name_from(uint64_t r) {
  static const char *const parts[] = {"a", "b",    "1",   "01", "10", "9",    "~",   ".", "-",
                                      "_", ".tar", ".gz", ".c", "x",  "2.10", "2.9", "#", "Z"};
  std::string s;
  // Each part is picked by the remainder of all the bits still left, not of five bits alone; the
  // shift changes that remainder for the next pick.
  for (int k = 0; k < 6; ++k, r >>= 5) s += parts[r % 18];
  return s;
}

std::string filevercmp_job(unsigned i) {
  // The offset keeps the second name's inputs apart from the first's, because i stays below 150.
  const std::string a = name_from(mix(i)), b = name_from(mix(i + 100000));
  const int c = filevercmp(a.c_str(), b.c_str());
  const int self = filevercmp(a.c_str(), a.c_str());
  // The comparison of two names is reduced to its sign, while the comparison of a name with itself
  // is recorded as returned.
  return a + " " + b + " " + num((c > 0) - (c < 0)) + num(self);
}

// Besides two- and three-byte characters there are an invalid byte, a tab and an empty string.
// mbsalign_job and mbscasecmp_job both index this table modulo its size, so adding a text shifts
// which inputs they pair.
const char *const kUtf8Texts[] = {
    "plain ascii",
    "h\xc3\xa9llo w\xc3\xb6rld",
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
    "caf\xc3\xa9 \xe2\x9c\x93",
    "bad \xff byte",
    "ISTANBUL \xc4\xb0stanbul",
    "\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1",
    "tab\there",
    "",
    ("SS stra\xc3\x9f"
     "e"), // a byte 'e' after the escape, not part of it
};
constexpr unsigned kUtf8Count = sizeof kUtf8Texts / sizeof kUtf8Texts[0];

std::string mbsalign_job(unsigned i) {
  const char *src = kUtf8Texts[i % kUtf8Count];
  size_t width = i % 17;
  const int align = static_cast<int>(i / kUtf8Count % 3);
  const int flags = static_cast<int>(mix(i) % 16);
  char dest[64];
  // Every fourth input gets only 5 bytes, which forces truncation: i = 12 picks the nine-byte text
  // of three characters and asks for width 12.
  const size_t dest_size = i % 4 == 0 ? 5 : sizeof dest;
  const size_t n = mbsalign(src, dest, dest_size, &width, align, flags);
  std::string out = num(static_cast<long long>(n)) + "," + num(static_cast<long long>(width));
  if (n != static_cast<size_t>(-1)) out += "," + std::string(dest);
  // The first call receives a pointer to width and may have changed it, so the allocating variant
  // starts from a width of its own.
  size_t w2 = i % 23;
  char *a = ambsalign(src, &w2, align, flags);
  if (a != nullptr) {
    out += "|" + std::string(a) + "," + num(static_cast<long long>(w2));
    free(a);
  }
  return out;
}

std::string case_variant(const char *s, uint64_t r) {
  std::string v = s;
  for (char &c : v) {
    if ((r & 1) != 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Rotating instead of shifting keeps the bits in circulation, so texts longer than 64 bytes
    // would still get a mix of cases. Only ASCII letters change; bytes of multibyte characters
    // stay as they are.
    r = r >> 1 | r << 63;
  }
  return v;
}

std::string mbscasecmp_job(unsigned i) {
  const char *a = kUtf8Texts[i % kUtf8Count];
  const std::string b =
      i % 3 == 0 ? std::string(kUtf8Texts[(i / 3) % kUtf8Count]) : case_variant(a, mix(i));
  const int c = mbscasecmp(a, b.c_str());
  return b + " " + num((c > 0) - (c < 0));
}

std::string memcasecmp_job(unsigned i) {
  const uint64_t r = mix(i);
  char a[24], b[24];
  for (size_t k = 0; k < sizeof a; ++k) {
    // About one byte in six is NUL, so a comparison that stopped at NUL like a string function
    // would give different answers. The rest range from 'A' to 'h', which includes the punctuation
    // between the two cases.
    a[k] = static_cast<char>(mix(r + k) % 6 == 0 ? 0 : 'A' + mix(r + k) % 40);
    b[k] = a[k];
    if (b[k] >= 'A' && b[k] <= 'Z' && (r >> k & 1) != 0) b[k] = static_cast<char>(b[k] + 32);
  }
  // One byte is changed by more than its case. It may lie at or beyond n, and then the compared
  // parts still match.
  if (i % 4 == 0) b[r % sizeof b] = static_cast<char>(b[r % sizeof b] ^ 0x55);
  const size_t n = (r >> 32) % (sizeof a + 1);
  const int c = memcasecmp(a, b, n);
  return num(static_cast<long long>(n)) + " " + num((c > 0) - (c < 0));
}

std::string memchr2_job(unsigned i) {
  std::vector<unsigned char> block(1 + mix(i) % 300);
  for (size_t k = 0; k < block.size(); ++k)
    block[k] = static_cast<unsigned char>(mix(i * 1000 + k) % 32);
  // The block holds values 0 to 31 but the targets go up to 39, so some searches look for bytes
  // that cannot be there.
  const int c1 = static_cast<int>(mix(i + 1) % 40), c2 = static_cast<int>(mix(i + 2) % 40);
  const void *p = memchr2(block.data(), c1, c2, block.size());
  // "none" is a valid answer. The check for failed jobs looks for "no " with a space, so the two
  // do not collide.
  return p == nullptr ? "none" : num(static_cast<const unsigned char *>(p) - block.data());
}

// --- descriptors ---

int g_source = -1; // /dev/null, opened before the threads start

// A failing fcntl returns -1, which has every bit set and would read as true. Callers therefore
// check the descriptor number first.
bool cloexec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

bool same_file(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string descriptor_job(unsigned i) {
  std::string out;
  const int target = 3 + static_cast<int>(i % 40);
  // Which number comes back depends on what the other threads hold open at that moment. The job
  // therefore records only whether the descriptor has the required properties, never its number.
  const int d = rpl_fcntl(g_source, F_DUPFD_CLOEXEC, target);
  out += d >= target && cloexec(d) && same_file(d, g_source) ? "dupfd ok" : "dupfd WRONG";
  if (d >= 0) close(d);
  const int s = dup_safer(g_source);
  out += s >= 3 && !cloexec(s) && same_file(s, g_source) ? ", dup_safer ok" : ", dup_safer WRONG";
  if (s >= 0) close(s);
  const int flags = O_RDONLY | (i % 2 == 0 ? O_CLOEXEC : 0);
  const int o = open_safer("/dev/null", flags);
  out += o >= 3 && cloexec(o) == (i % 2 == 0) && same_file(o, g_source) ? ", open_safer ok"
                                                                        : ", open_safer WRONG";
  if (o >= 0) close(o);
  // A closed descriptor fails the same way everywhere.
  errno = 0;
  const int bad = rpl_fcntl(-1, F_DUPFD_CLOEXEC, target);
  // errno is saved at once, since building the strings below may allocate and change it.
  const int bad_errno = errno;
  out += ", closed " + num(bad) + " " + num(bad_errno);
  return out;
}

// --- containers, one per call and so one per thread ---

size_t value_hasher(const void *entry, size_t n_buckets) {
  // Entries are small integers cast to pointers and are never dereferenced. The remainder keeps
  // the result below n_buckets.
  return reinterpret_cast<uintptr_t>(entry) * 2654435761u % n_buckets;
}

std::string hash_job(unsigned i) {
  hash_table *t = hash_initialize(i % 50, nullptr, value_hasher, nullptr, nullptr);
  if (t == nullptr) return "no table";
  const unsigned n = 50 + i % 300;
  std::string out;
  long inserted = 0, deleted = 0, found = 0;
  std::vector<void *> offered;
  for (unsigned k = 1; k <= n; ++k) {
    // The + 1 keeps values in 1..5000, because a null entry could not be told from a failed
    // lookup. k % 97 makes values repeat, so k = 98 offers the value of k = 1 again.
    void *v = reinterpret_cast<void *>(static_cast<uintptr_t>(mix(i * 7 + k % 97) % 5000 + 1));
    offered.push_back(v);
    if (hash_insert_if_absent(t, v, nullptr) == 1) ++inserted;
    // Now and then one offered earlier leaves again (or is already gone).
    if (k % 5 == 0 && hash_delete(t, offered[k / 2]) != nullptr) ++deleted;
  }
  for (uintptr_t v = 1; v <= 5000; v += 7)
    found += hash_lookup(t, reinterpret_cast<void *>(v)) != nullptr;
  out = num(inserted) + " " + num(deleted) + " " + num(found) + " " +
        num(static_cast<long long>(hash_get_n_entries(t)));
  hash_free(t);
  return out;
}

std::string ino_map_job(unsigned i) {
  ino_map *m = ino_map_alloc(i);
  if (m == nullptr) return "no map";
  std::string out;
  for (unsigned k = 0; k < 40; ++k) {
    // Only 13 distinct indexes are drawn over 40 insertions, so most calls ask for an inode number
    // that was already mapped.
    const ino_t ino = static_cast<ino_t>(mix(i + k % 13) % 1000000);
    out += num(static_cast<long long>(ino_map_insert(m, ino))) + ",";
  }
  ino_map_free(m);
  return out;
}

std::string di_set_job(unsigned i) {
  di_set *s = di_set_alloc();
  if (s == nullptr) return "no set";
  std::string out;
  for (unsigned k = 0; k < 60; ++k) {
    // The index repeats after 23 steps, so later insertions meet pairs already in the set, while
    // the lookup of ino + 1 mostly asks for an absent one.
    const uint64_t r = mix(i * 100 + k % 23);
    const dev_t dev = static_cast<dev_t>(r % 3);
    const ino_t ino = static_cast<ino_t>((r >> 8) % 100000);
    out += num(di_set_insert(s, dev, ino));
    out += num(di_set_lookup(s, dev, static_cast<ino_t>(ino + 1)));
  }
  di_set_free(s);
  return out;
}

// --- reading, each call on its own stream ---

std::string getndelim2_job(unsigned i) {
  std::string text;
  for (unsigned k = 0; k < 20 + i % 30; ++k) {
    text += std::string(mix(i + k) % 90, static_cast<char>('a' + k % 26));
    text += k % 3 == 0 ? ';' : '\n';
  }
  // The stream reads straight from text's storage, so text must stay unchanged and alive until
  // fclose. It is never empty, as at least 20 delimiters were added.
  FILE *f = fmemopen(text.data(), text.size(), "r");
  if (f == nullptr) return "no stream";
  std::string out;
  char *line = nullptr;
  size_t size = 0;
  // Pieces can be 89 letters long, so the limit of 40 cuts some lines on even inputs.
  const size_t nmax = i % 2 == 0 ? 40 : SIZE_MAX;
  ssize_t n;
  // The same line and size are passed back each time so that the buffer is reused and grown. Text
  // is stored from offset i % 3; the bytes before it are not written by this loop's calls and so
  // are skipped.
  while ((n = getndelim2(&line, &size, i % 3, nmax, '\n', ';', f)) >= 0)
    out += num(n) + ":" + std::string(line + i % 3) + "|";
  free(line);
  fclose(f);
  return out;
}

struct Job {
  const char *name;
  // The returned text must depend on the index alone: no addresses, descriptor numbers or
  // leftovers of earlier calls. A failure must begin with "failed" or "no ", or contain "WRONG",
  // to be noticed in the single-threaded pass.
  std::string (*run)(unsigned);
};
const Job kJobs[] = {
    {"vasnprintf", printf_job},
    {"nstrftime", strftime_job},
    {"posixtime", posixtime_job},
    {"xstrto*", xstrto_job},
    {"filevercmp", filevercmp_job},
    {"mbsalign", mbsalign_job},
    {"mbscasecmp", mbscasecmp_job},
    {"memcasecmp", memcasecmp_job},
    {"memchr2", memchr2_job},
    {"descriptors", descriptor_job},
    {"hash", hash_job},
    {"ino_map", ino_map_job},
    {"di_set", di_set_job},
    {"getndelim2", getndelim2_job},
};
constexpr size_t kJobCount = sizeof kJobs / sizeof kJobs[0];

// The process-wide settings the functions read, fixed before any thread
// starts and put back after.
class SharedSettings {
public:
  SharedSettings() {
    const char *tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    // The value is copied because the setenv below may invalidate the pointer from getenv. had_tz_
    // separates an unset TZ from an empty one, so the destructor restores the right state.
    if (had_tz_) tz_ = tz;
    setenv("TZ", "America/New_York", 1);
    tzset();
    const char *loc = setlocale(LC_ALL, nullptr);
    // The name is copied before the next setlocale call, which may overwrite the returned string.
    locale_ = loc != nullptr ? loc : "C";
    have_utf8_ = setlocale(LC_ALL, "C.UTF-8") != nullptr;
  }
  ~SharedSettings() {
    setlocale(LC_ALL, locale_.c_str());
    if (had_tz_)
      setenv("TZ", tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool have_utf8() const { return have_utf8_; }

private:
  bool had_tz_ = false, have_utf8_ = false;
  std::string tz_, locale_;
};

TEST(Stress, EightThreadsGiveTheSingleThreadAnswers) {
  // Changing the environment and locale is not thread-safe, so this object must be built before
  // the workers start and destroyed after they are joined. Its destructor also runs when an ASSERT
  // returns early.
  const SharedSettings settings;
  ASSERT_TRUE(settings.have_utf8()) << "C.UTF-8 does not load";
  g_source = open("/dev/null", O_RDONLY);
  // A lower number would mean that a standard descriptor was closed, which would upset the
  // descriptor checks.
  ASSERT_GE(g_source, 3);

  // Each function alone first, in this thread.
  std::vector<std::vector<std::string>> expected(kJobCount);
  // This baseline is only read once the workers run, so they can share it without a lock.
  for (size_t j = 0; j < kJobCount; ++j)
    for (unsigned i = 0; i < kInputs; ++i) expected[j].push_back(kJobs[j].run(i));
  // The comparison proves something only if the calls did their work.
  for (size_t j = 0; j < kJobCount; ++j)
    for (const std::string &r : expected[j]) {
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_TRUE(r.rfind("failed", 0) != 0 && r.rfind("no ", 0) != 0 && r.find("WRONG") == r.npos)
          << kJobs[j].name << ": " << r;
    }

  std::atomic<int> ready{0};
  std::atomic<long> mismatches{0}, calls{0};
  std::mutex first_lock;
  std::string first;
  auto worker = [&](int id) {
    // Each worker reports in and then spins until all have, so that the calls really overlap
    // instead of early threads finishing first.
    ready.fetch_add(1);
    while (ready.load() < kThreads) std::this_thread::yield();
    long mine = 0;
    for (int round = 0; round < kRounds; ++round) {
      // Threads walk the functions in different orders, so that different
      // functions as well as the same one overlap.
      for (unsigned i = 0; i < kInputs; ++i) {
        for (size_t step = 0; step < kJobCount; ++step) {
          // Multiplying the id by 5 gives the eight threads distinct starting functions among the
          // 14: 0, 5, 10, 1, 6, 11, 2 and 7.
          const size_t j = (step + static_cast<size_t>(id) * 5 + i) % kJobCount;
          // 7 shares no factor with 150, so each round visits every input exactly once, in an
          // order shifted by thread and round.
          const unsigned in = (i * 7 + static_cast<unsigned>(id) * 13 + round) % kInputs;
          const std::string got = kJobs[j].run(in);
          ++mine;
          // fetch_add returns the count before the addition, so just one thread sees 0 and writes
          // the first report.
          if (got != expected[j][in] && mismatches.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> hold(first_lock);
            first = std::string(kJobs[j].name) + " input " + std::to_string(in) + " in thread " +
                    std::to_string(id) + ": \"" + got + "\", alone \"" + expected[j][in] + "\"";
          }
        }
      }
    }
    calls.fetch_add(mine);
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(worker, id);
  // Joining makes first safe to read without the mutex and ensures no descriptor job still uses
  // g_source when it is closed.
  for (std::thread &t : threads) t.join();
  close(g_source);

  EXPECT_EQ(mismatches.load(), 0) << "first: " << first;
  // The total is 8 * 8 * 150 * 14 = 134400; a smaller one would mean that some comparisons never
  // ran.
  EXPECT_EQ(calls.load(), static_cast<long>(kThreads) * kRounds * kInputs * kJobCount);
}

} // namespace
