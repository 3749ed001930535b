# The map of the library: every subsystem, every module with its subsystem
# and the modules and internal headers it includes. This file is the one
# source for the library's sources, the development filter, the CTest labels
# of the unit tests and C API programs, the grouping of the host report and
# the README's module table (a test compares them). Configuring fails when a
# module includes something it does not declare here.
#
# portkit_subsystem(KEY TITLE [TESTS name...]): TESTS are unit tests
#   (tests/NAME_test.cc) of the subsystem that no single module owns.
# portkit_module(NAME SUBSYSTEM [DEPENDS name...]): lib/NAME.cc and its
#   public header lib/NAME.h; DEPENDS lists every module and internal header
#   that they include.
# portkit_internal(NAME [DEPENDS name...]): lib/internal/NAME.h, shared
#   inside the library and never installed.

portkit_subsystem(interface "0 library interface" TESTS stress)
portkit_subsystem(harness "1 check harness and stream support" TESTS stream alloc-fail)
portkit_subsystem(hash "2 hashed containers")
portkit_subsystem(printf "3 formatted output" TESTS printf-write)
portkit_subsystem(time "4 time formatting and parsing")
portkit_subsystem(numeric "5 numeric parsing")
portkit_subsystem(text "6 text comparison and alignment")
portkit_subsystem(random "7 random numbers")
portkit_subsystem(stream-reading "8 stream reading")
portkit_subsystem(safe-fd "9 safe descriptors")
portkit_subsystem(links "10 links and directory entries")
portkit_subsystem(file-calls "11 file and descriptor calls")
portkit_subsystem(sysinfo "12 system information and threads" TESTS sysinfo)
portkit_subsystem(headers "13 header conformance")

portkit_internal(assert-impl)
portkit_internal(careadlinkat-impl)
portkit_internal(errno-impl)
portkit_internal(hash-impl DEPENDS hash)
portkit_internal(memchr2-impl)
portkit_internal(printf-native-impl DEPENDS printf-parse printf-write-impl)
portkit_internal(printf-write-impl)
portkit_internal(saturating-impl)
portkit_internal(safe-fd-impl DEPENDS dup-safer fcntl)
portkit_internal(stdio-impl)
portkit_internal(x87-impl)
portkit_internal(xstrtol-impl DEPENDS assert-impl xstrtol)

portkit_module(attributes interface HEADER_ONLY)
portkit_module(version interface)

portkit_module(progname harness)
portkit_module(fseeko harness DEPENDS stdio-impl)
portkit_module(fflush harness DEPENDS fseeko stdio-impl)
portkit_module(fclose harness DEPENDS fflush)

portkit_module(hash hash DEPENDS hash-impl)
portkit_module(ino-map hash DEPENDS hash)
portkit_module(di-set hash DEPENDS hash ino-map)
portkit_module(i-ring hash)

portkit_module(printf-parse printf)
portkit_module(printf-args printf DEPENDS printf-parse)
portkit_module(isnanl printf DEPENDS x87-impl)
portkit_module(printf-special printf DEPENDS isnanl printf-parse x87-impl)
portkit_module(vasnprintf printf DEPENDS printf-args printf-native-impl printf-parse printf-special
  printf-write-impl)
portkit_module(fseterr printf DEPENDS stdio-impl)
portkit_module(vfprintf printf DEPENDS fseterr vasnprintf)
portkit_module(vprintf printf DEPENDS vfprintf)

portkit_module(strftime time)
portkit_module(posixtm time)

portkit_module(xstrtol numeric DEPENDS xstrtol-impl)
portkit_module(xstrtoimax numeric DEPENDS xstrtol xstrtol-impl)
portkit_module(xstrtoul numeric DEPENDS xstrtol xstrtol-impl)
portkit_module(xstrtoumax numeric DEPENDS xstrtol xstrtol-impl)
portkit_module(exitfail numeric)
portkit_module(xstrtol-error numeric DEPENDS exitfail xstrtol)

portkit_module(filevercmp text)
portkit_module(mbsalign text DEPENDS errno-impl saturating-impl)
portkit_module(strnlen1 text)
portkit_module(mbchar text)
portkit_module(mbuiter text DEPENDS assert-impl mbchar strnlen1)
portkit_module(mbscasecmp text DEPENDS errno-impl mbuiter)
portkit_module(memcasecmp text)
portkit_module(memcoll text)

portkit_module(rand-isaac random)

portkit_module(freadahead stream-reading DEPENDS stdio-impl)
portkit_module(freadptr stream-reading DEPENDS stdio-impl)
portkit_module(freadseek stream-reading DEPENDS freadahead freadptr fseeko stdio-impl)
portkit_module(memchr2 stream-reading DEPENDS memchr2-impl)
portkit_module(getndelim2 stream-reading DEPENDS freadptr freadseek memchr2 saturating-impl stdio-impl)
portkit_module(argv-iter stream-reading)
portkit_module(read-file stream-reading DEPENDS errno-impl fclose)

portkit_module(fcntl safe-fd DEPENDS errno-impl)
portkit_module(dup-safer safe-fd DEPENDS fcntl)
portkit_module(fd-safer safe-fd DEPENDS errno-impl safe-fd-impl)
portkit_module(open-safer safe-fd DEPENDS fcntl fd-safer safe-fd-impl)
portkit_module(openat-safer safe-fd DEPENDS fcntl fd-safer safe-fd-impl)
portkit_module(fopen-safer safe-fd DEPENDS errno-impl fclose safe-fd-impl)
portkit_module(freopen-safer safe-fd DEPENDS safe-fd-impl)
portkit_module(opendir-safer safe-fd DEPENDS errno-impl safe-fd-impl)

portkit_module(allocator links)
portkit_module(careadlinkat links DEPENDS allocator careadlinkat-impl errno-impl)
portkit_module(areadlink links DEPENDS careadlinkat)
portkit_module(areadlinkat links DEPENDS careadlinkat)
portkit_module(areadlink-with-size links DEPENDS careadlinkat-impl errno-impl)

portkit_module(file-has-acl file-calls)
portkit_module(fadvise file-calls DEPENDS errno-impl)
