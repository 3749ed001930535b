# Descriptor and file calls, access advice and the access-control query.
foreach(program check-isatty check-fsync check-fdatasync check-read
                check-faccessat check-fchmodat check-fadvise)
  portkit_check(${program} SUBSYSTEM file-calls)
endforeach()

# check-file-has-acl is a tool: each case makes its file first and compares
# the answer. The ACL case gives the file a named-user entry with setfacl.
portkit_check(check-file-has-acl SUBSYSTEM file-calls LIBS ${PORTKIT_ACL_LIBRARY}
  SETUP check-file-has-acl-plain.sh ARGS check-file-has-acl.tfile
  EXPECT_STDOUT check-file-has-acl-no.out)
portkit_check(check-file-has-acl CASE acl SUBSYSTEM file-calls
  SETUP check-file-has-acl-acl.sh ARGS check-file-has-acl.tfile
  EXPECT_STDOUT check-file-has-acl-yes.out)
portkit_check(check-file-has-acl CASE symlink SUBSYSTEM file-calls
  SETUP check-file-has-acl-symlink.sh ARGS check-file-has-acl.tlink
  EXPECT_STDOUT check-file-has-acl-yes.out)
# procfs has no access control lists at all: "no", not a failure.
portkit_check(check-file-has-acl CASE no-acl-fs SUBSYSTEM file-calls
  ARGS /proc/self/status
  EXPECT_STDOUT check-file-has-acl-no.out)
portkit_check(check-file-has-acl CASE missing SUBSYSTEM file-calls
  ARGS check-file-has-acl.tmissing
  EXPECT_STDERR check-file-has-acl-missing.err EXPECT_STATUS 1)
