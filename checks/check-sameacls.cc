// check-sameacls FILE1 FILE2: are the two files the same in contents,
// access mode and access ACL? 0 when they are, 1 (after a message) for a
// different mode or ACL; an abnormal end after a message when a file cannot
// be read or examined, or when sizes or contents differ.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <portkit/fflush.h>
#include <portkit/progname.h>
#include <portkit/read-file.h>

#include "check.h"

namespace {

[[noreturn]] void die() {
  rpl_fflush(stderr);
  abort();
}

char *contents(const char *file, size_t *size) {
  char *text = read_file(file, size);
  if (text == nullptr) {
    fprintf(stderr, "error reading file %s: errno = %d\n", file, errno);
    die();
  }
  return text;
}

mode_t mode_of(const char *file) {
  struct stat st;
  if (stat(file, &st) < 0) {
    fprintf(stderr, "error accessing file %s: errno = %d\n", file, errno);
    die();
  }
  return st.st_mode;
}

// A file's access ACL as text; TEXT is null when it has none or the text
// form failed, ERR then the errno of the failing call.
struct Acl {
  bool present = false;
  char *text = nullptr;
  int err = 0;
};

Acl access_acl(const char *file) {
  Acl a;
  acl_t acl = acl_get_file(file, ACL_TYPE_ACCESS);
  if (acl == nullptr) {
    a.err = errno;
    return a;
  }
  a.present = true;
  a.text = acl_to_text(acl, nullptr);
  if (a.text == nullptr) a.err = errno;
  acl_free(acl);
  return a;
}

void release(const Acl &a) {
  if (a.text != nullptr) acl_free(a.text);
}

// 0 when the two access ACLs agree, else 1 after a message.
int compare_acls(const char *file1, const char *file2, const Acl &acl1, const Acl &acl2) {
  if (!acl1.present && !acl2.present) return 0;
  if (!acl1.present) {
    fprintf(stderr, "file %s has no ACL, but file %s has an ACL\n", file1, file2);
    return 1;
  }
  if (!acl2.present) {
    fprintf(stderr, "file %s has an ACL, but file %s has no ACL\n", file1, file2);
    return 1;
  }
  if (acl1.text == nullptr) {
    if (acl2.text != nullptr) {
      fprintf(stderr, "file %s has an invalid ACL, but file %s has a valid ACL\n", file1, file2);
      return 1;
    }
    if (acl1.err == acl2.err) return 0;
    fprintf(stderr, "files %s and %s have differently invalid ACLs, errno = %d vs. %d\n", file1,
            file2, acl1.err, acl2.err);
    return 1;
  }
  if (acl2.text == nullptr) {
    fprintf(stderr, "file %s has a valid ACL, but file %s has an invalid ACL\n", file1, file2);
    return 1;
  }
  if (strcmp(acl1.text, acl2.text) != 0) {
    fprintf(stderr, "files %s and %s have different ACLs:\n%s\n%s\n", file1, file2, acl1.text,
            acl2.text);
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  REQUIRE(argc == 3);
  const char *file1 = argv[1], *file2 = argv[2];

  size_t size1, size2;
  char *text1 = contents(file1, &size1);
  char *text2 = contents(file2, &size2);
  if (size1 != size2) {
    fprintf(stderr, "files %s and %s have different sizes\n", file1, file2);
    die();
  }
  if (memcmp(text1, text2, size1) != 0) {
    fprintf(stderr, "files %s and %s have different contents\n", file1, file2);
    die();
  }
  free(text1);
  free(text2);

  const mode_t mode1 = mode_of(file1), mode2 = mode_of(file2);
  if (mode1 != mode2) {
    fprintf(stderr, "files %s and %s have different access modes: %03o and %03o\n", file1, file2,
            static_cast<unsigned>(mode1), static_cast<unsigned>(mode2));
    return 1;
  }

  const Acl acl1 = access_acl(file1), acl2 = access_acl(file2);
  const int result = compare_acls(file1, file2, acl1, acl2);
  release(acl1);
  release(acl2);
  return result;
}
