# Host information, user and group queries, name resolution, sleeping,
# stack allocation, the environment and threads.
foreach(program check-uname check-getgroups check-getloadavg check-inet_ntop
                check-gethostname check-usleep check-environ check-thread_self)
  portkit_check(${program} SUBSYSTEM sysinfo)
endforeach()

# Without a controlling terminal (the driver gives /dev/null) or without a
# login session, there is no login name to compare: a skip.
portkit_check(check-getlogin SUBSYSTEM sysinfo)
# Resolves public host names; a host without network skips or finds the
# names unknown, which is no failure.
portkit_check(check-getaddrinfo SUBSYSTEM sysinfo TIMEOUT 120)

# The same programs with printing switched on, judged by the shape of what
# they print.
portkit_check(check-uname CASE print SUBSYSTEM sysinfo ARGS print
  STDOUT_REGEX [=[^uname -(n = nodename|s = sysname|r = release|v = version|m = machine or cpu) += .*$]=])
portkit_check(check-getgroups CASE print SUBSYSTEM sysinfo
  SCRIPT check-getgroups-print.sh
  STDOUT_REGEX [=[^groups:( -?[0-9]+)*$]=])
portkit_check(check-gethostname CASE print SUBSYSTEM sysinfo ARGS print
  STDOUT_REGEX [=[^hostname: .+$]=])
# Interval 0: one round of printing, then done.
portkit_check(check-getloadavg CASE print SUBSYSTEM sysinfo ARGS 0
  STDOUT_REGEX [=[^1-minute: [0-9]+\.[0-9]{6}  (5-minute: [0-9]+\.[0-9]{6}  (15-minute: [0-9]+\.[0-9]{6}  )?)?$]=])

# An empty environment has no search path.
portkit_check(check-environ CASE empty SUBSYSTEM sysinfo
  SCRIPT check-environ-empty.sh EXPECT_STATUS 1)

# The driver script sees to a stack limit that fits the largest request;
# stack-clash probing makes the program really touch every page of it, so
# a stack that cannot grow that far fails here rather than in a caller.
portkit_check(check-alloca-opt SUBSYSTEM sysinfo SCRIPT check-alloca-opt.sh)
target_compile_options(check-alloca-opt PRIVATE -fstack-clash-protection)

portkit_check(check-tls SUBSYSTEM sysinfo LIBS Threads::Threads
  EXPECT_STDOUT check-tls.out TIMEOUT 120)
