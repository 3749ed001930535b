#include <portkit/file-has-acl.h>

#include <acl/libacl.h>
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The ACL library's acl_extended_file, interposed: it counts the calls,
// remembers what the library answered, and can be told to fail with a
// given errno, so the module's reading of each errno can be driven.
namespace fake {
int calls;
int fail_errno;  // non-zero: fail with it instead of asking the library
int last_result; // the library's answer to the last forwarded call
int last_errno;
} // namespace fake

extern "C" int acl_extended_file(const char *name) {
  ++fake::calls;
  if (fake::fail_errno != 0) {
    errno = fake::fail_errno;
    return -1;
  }
  using query = int (*)(const char *);
  static const query real = reinterpret_cast<query>(dlsym(RTLD_NEXT, "acl_extended_file"));
  if (real == nullptr) abort();
  errno = 0;
  fake::last_result = real(name);
  fake::last_errno = errno;
  return fake::last_result;
}

namespace {

// --- acl_access_nontrivial over lists built in memory ---

struct ListCase {
  const char *text;
  int expected;
};

// The framework prints parameters in its listings; its byte dump of the
// struct would read the padding after the int.
void PrintTo(const ListCase &c, std::ostream *os) {
  *os << '"' << c.text << "\" -> " << c.expected;
}

class AccessNontrivial : public ::testing::TestWithParam<ListCase> {};

TEST_P(AccessNontrivial, ClassifiesEntries) {
  acl_t list = acl_from_text(GetParam().text);
  ASSERT_NE(list, nullptr) << GetParam().text;
  EXPECT_EQ(acl_access_nontrivial(list), GetParam().expected) << GetParam().text;
  acl_free(list);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AccessNontrivial,
    ::testing::Values(ListCase{"u::rw-,g::r--,o::r--", 0},
                      ListCase{"u::---,g::---,o::---", 0},             // no bits is still trivial
                      ListCase{"u::rw-,g::r--,m::r--,o::r--", 1},      // a mask alone
                      ListCase{"u::rw-,u:65534:r--,g::r--,o::r--", 1}, // a named user
                      ListCase{"u::rw-,g::r--,g:65534:r--,o::r--", 1}, // a named group
                      ListCase{"o::r--,g::r--,u::rw-,u:0:rwx", 1}),    // extra entry last
    [](const ::testing::TestParamInfo<ListCase> &info) {
      return "list" + std::to_string(info.index);
    });

TEST(AccessNontrivialEdges, EmptyListIsTrivial) {
  acl_t list = acl_init(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(acl_access_nontrivial(list), 0);
  acl_free(list);
}

TEST(AccessNontrivialEdges, LibraryFailureGivesMinusOne) {
  EXPECT_EQ(acl_access_nontrivial(nullptr), -1);
}

// --- file_has_acl on real files ---

class FileHasAcl : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "file-has-acl_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    file_ = dir_ + "/file";
    FILE *f = fopen(file_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fclose(f), 0);
    fake::calls = 0;
    fake::fail_errno = 0;
  }
  void TearDown() override {
    fake::fail_errno = 0;
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }

  // Gives PATH a list from TEXT (access or default); false when the file
  // system refuses access control lists.
  static bool set_list(const std::string &path, acl_type_t type, const char *text) {
    acl_t list = acl_from_text(text);
    if (list == nullptr) return false;
    const int ret = acl_set_file(path.c_str(), type, list);
    acl_free(list);
    return ret == 0;
  }

  static struct stat status_of(const std::string &path, int (*get)(const char *, struct stat *)) {
    struct stat st;
    EXPECT_EQ(get(path.c_str(), &st), 0) << path;
    return st;
  }

  std::string dir_;
  std::string file_;
};

constexpr char kNamedUser[] = "u::rw-,u:65534:r--,g::r--,m::r--,o::r--";

TEST_F(FileHasAcl, PlainFileHasNone) {
  const struct stat st = status_of(file_, stat);
  EXPECT_EQ(file_has_acl(file_.c_str(), &st), 0);
  EXPECT_EQ(fake::calls, 1);
}

TEST_F(FileHasAcl, NamedUserEntryIsFound) {
  if (!set_list(file_, ACL_TYPE_ACCESS, kNamedUser))
    GTEST_SKIP() << "the temporary directory's file system refuses ACLs: " << strerror(errno);
  const struct stat st = status_of(file_, stat);
  EXPECT_EQ(file_has_acl(file_.c_str(), &st), 1);
}

TEST_F(FileHasAcl, DirectoryWithDefaultListCounts) {
  if (!set_list(dir_, ACL_TYPE_DEFAULT, "u::rwx,g::r-x,o::r-x"))
    GTEST_SKIP() << "the temporary directory's file system refuses ACLs: " << strerror(errno);
  const struct stat st = status_of(dir_, stat);
  EXPECT_EQ(file_has_acl(dir_.c_str(), &st), 1);
}

// Asked by name, the library would follow the link and answer 1 for the
// target; the link's own record must give 0 without asking at all.
TEST_F(FileHasAcl, SymlinkOwnRecordAsksNothing) {
  if (!set_list(file_, ACL_TYPE_ACCESS, kNamedUser))
    GTEST_SKIP() << "the temporary directory's file system refuses ACLs: " << strerror(errno);
  const std::string link = dir_ + "/link";
  ASSERT_EQ(symlink("file", link.c_str()), 0);

  const struct stat own = status_of(link, lstat);
  ASSERT_TRUE(S_ISLNK(own.st_mode));
  fake::fail_errno = EACCES; // any call would now be a failure
  EXPECT_EQ(file_has_acl(link.c_str(), &own), 0);
  EXPECT_EQ(fake::calls, 0);

  fake::fail_errno = 0;
  const struct stat target = status_of(link, stat);
  EXPECT_EQ(file_has_acl(link.c_str(), &target), 1);
}

TEST_F(FileHasAcl, MissingFileFails) {
  const struct stat st = status_of(file_, stat);
  const std::string missing = dir_ + "/missing";
  errno = 0;
  EXPECT_EQ(file_has_acl(missing.c_str(), &st), -1);
  EXPECT_EQ(errno, ENOENT);
}

struct ErrnoCase {
  int err;
  int expected;
};

void PrintTo(const ErrnoCase &c, std::ostream *os) {
  *os << strerrorname_np(c.err) << " -> " << c.expected;
}

class FileHasAclErrno : public FileHasAcl, public ::testing::WithParamInterface<ErrnoCase> {};

// The four answers that mean "no support here" are a plain "no"; any other
// failure is the caller's to see, errno intact.
TEST_P(FileHasAclErrno, MapsLibraryFailure) {
  const struct stat st = status_of(file_, stat);
  fake::fail_errno = GetParam().err;
  errno = 0;
  EXPECT_EQ(file_has_acl(file_.c_str(), &st), GetParam().expected) << strerror(GetParam().err);
  EXPECT_EQ(fake::calls, 1);
  if (GetParam().expected < 0) {
    EXPECT_EQ(errno, GetParam().err);
  }
}

INSTANTIATE_TEST_SUITE_P(Errnos, FileHasAclErrno,
                         ::testing::Values(ErrnoCase{ENOSYS, 0}, ErrnoCase{EOPNOTSUPP, 0},
                                           ErrnoCase{EINVAL, 0}, ErrnoCase{EBUSY, 0},
                                           ErrnoCase{EACCES, -1}, ErrnoCase{ENOENT, -1},
                                           ErrnoCase{ENOTDIR, -1}, ErrnoCase{ENOMEM, -1},
                                           ErrnoCase{EIO, -1}),
                         [](const ::testing::TestParamInfo<ErrnoCase> &info) {
                           return std::string(strerrorname_np(info.param.err));
                         });

// A real file system without access control lists, when one is mounted:
// the library's query fails there and the module answers 0.
TEST(FileHasAclNoSupport, UnsupportedFileSystemAnswersNo) {
  for (const char *path : {"/proc/self/status", "/proc", "/sys/kernel", "/sys"}) {
    struct stat st;
    if (stat(path, &st) != 0) continue;
    fake::calls = 0;
    fake::fail_errno = 0;
    const int ret = file_has_acl(path, &st);
    ASSERT_EQ(fake::calls, 1);
    if (fake::last_result == -1 && (fake::last_errno == EOPNOTSUPP || fake::last_errno == ENOSYS)) {
      EXPECT_EQ(ret, 0) << path;
      return;
    }
  }
  GTEST_SKIP() << "no file system without ACL support at hand (tried procfs and sysfs)";
}

} // namespace
