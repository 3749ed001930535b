# Header conformance: the sizes and values these programs rely on are
# asserted when they are built; at run time only check-sys_wait examines
# anything.
foreach(program check-sys_wait check-sys_socket check-sys_uio check-errno
                check-sys_utsname check-sys_select check-signal-h check-langinfo)
  portkit_check(${program} SUBSYSTEM headers)
endforeach()
