# A symbolic link to a file that has a named-user entry; stat follows it.
set -e
: >check-file-has-acl.tfile
if ! out=$(setfacl -m u:65534:r check-file-has-acl.tfile 2>&1); then
  case $out in
    *"not supported"*) echo "skipping test: no ACL support on this file system"; exit 77 ;;
  esac
  echo "$out" >&2
  exit 1
fi
ln -s check-file-has-acl.tfile check-file-has-acl.tlink
