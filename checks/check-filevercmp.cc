// filevercmp against a table of names in ascending version order: every
// pair of the table must compare as the positions do.
#include <portkit/filevercmp.h>

#include "check.h"

namespace {

// Checks filevercmp on a few direct pairs, then on this table, whose order is itself the expected
// result. A new name must go in at its sorted place, and no two entries may compare equal, since
// different positions demand a non-zero result. The closing null pointer ends both loops in main.
const char *const examples[] = {
    "",
    ".",
    "..",
    ".0",
    ".9",
    ".A",
    ".Z",
    ".a~",
    ".a",
    ".b~",
    ".b",
    ".z",
    ".zz~",
    ".zz",
    ".zz.~1~",
    ".zz.0",
    "0",
    "9",
    "A",
    "Z",
    "a~",
    "a",
    "a.b~",
    "a.b",
    "a.bc~",
    "a.bc",
    "b~",
    "b",
    "duv-c++-10.fc9.tar.gz",
    "duv-c++-10.fc9.tar.gz.~1~",
    "duv-c++-10.fc9.tar.gz.~2~",
    "duv-c++-10.8.12-0.7rc2.fc9.tar.bz2",
    "duv-c++-10.8.12-0.7rc2.fc9.tar.bz2.~1~",
    "havek-2-0.1.beta1.fc10.rpm",
    "havek-common-5-0.2.beta2.fc9.ebuild",
    "havek-common-5-0.2b.deb",
    "havek-common-11b.ebuild",
    "havek-common-11-0.6rc2.ebuild",
    "korvane++-0.5.8.11-0.7rc2.fc10.tar.gz",
    "korvane++-4a.fc8.tar.gz",
    "korvane++-4.10.4.20040204svn.rpm",
    "korvane++-devel-3.fc8.ebuild",
    "korvane++-devel-3a.fc9.tar.gz",
    "korvane++-devel-8.fc8.deb",
    "korvane++-devel-8.6.2-0.4b.fc8",
    "nss_ldap-1-0.2b.fc9.tar.bz2",
    "nss_ldap-1-0.6rc2.fc8.tar.gz",
    "nss_ldap-1.0-0.1a.tar.gz",
    "nss_ldap-10beta1.fc8.tar.gz",
    "nss_ldap-10.11.8.6.20040204cvs.fc10.ebuild",
    "z",
    "zz~",
    "zz",
    "zz.~1~",
    "zz.0",
    "#.b#",
    nullptr,
};

} // namespace

int main() {
  REQUIRE(filevercmp("", "") == 0);
  REQUIRE(filevercmp("a", "a") == 0);
  REQUIRE(filevercmp("a", "b") < 0);
  REQUIRE(filevercmp("b", "a") > 0);
  REQUIRE(filevercmp("a0", "a") > 0);
  REQUIRE(filevercmp("00", "01") < 0);
  REQUIRE(filevercmp("01", "010") < 0);
  // Plain byte order would put "10" first, as '1' is less than '9'; the digits must compare as
  // numbers, 9 before 10.
  REQUIRE(filevercmp("9", "10") < 0);
  REQUIRE(filevercmp("0a", "0") > 0);

  // Tries each pair in both orders and each name against itself: "a~" stands before "a", so the
  // result must be negative one way and positive the other.
  for (const char *const *i = examples; *i != nullptr; ++i) {
    for (const char *const *j = examples; *j != nullptr; ++j) {
      const int result = filevercmp(*i, *j);
      if (i < j)
        REQUIRE(result < 0);
      else if (j < i)
        REQUIRE(result > 0);
      else
        REQUIRE(result == 0);
    }
  }
  return 0;
}
