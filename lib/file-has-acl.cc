#include "file-has-acl.h"

#include <acl/libacl.h>
#include <errno.h>

namespace {

// The ACL library answers with these when the file system (or the kernel)
// cannot say anything useful about access control lists: that is "no list",
// not a failed query.
constexpr int kUnsupported[] = {ENOSYS, EOPNOTSUPP, ENOTSUP, EINVAL, EBUSY};

bool means_unsupported(int err) {
  for (int e : kUnsupported)
    if (err == e) return true;
  return false;
}

} // namespace

int file_has_acl(const char *name, const struct stat *status) {
  // Linux has no access control lists on symbolic links, and asking by
  // name would answer for the link's target instead.
  if (S_ISLNK(status->st_mode)) return 0;

  const int extended = acl_extended_file(name);
  if (extended >= 0) return extended;
  return means_unsupported(errno) ? 0 : -1;
}

int acl_access_nontrivial(acl_t list) {
  acl_entry_t entry;
  int got = acl_get_entry(list, ACL_FIRST_ENTRY, &entry);
  for (; got > 0; got = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0) return -1;
    if (tag != ACL_USER_OBJ && tag != ACL_GROUP_OBJ && tag != ACL_OTHER) return 1;
  }
  return got;
}
