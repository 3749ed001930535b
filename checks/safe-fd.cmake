# Safe descriptors: descriptors, streams and directory streams kept off 0, 1
# and 2. The driver starts every program with 0, 1 and 2 open, which the
# three that close them one after another need.
foreach(program check-freopen-safer check-openat-safer check-dirent-safer
                check-fcntl-safer)
  portkit_check(${program} SUBSYSTEM safe-fd)
endforeach()
