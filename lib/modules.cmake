# The map of the library: every subsystem, every module with its subsystem
# and the modules and internal headers it includes. This file is the one
# source for the library's sources, the development filter, the CTest labels
# of the unit tests and C API programs, the grouping of the host report and
# the README's module table (a test compares them). Configuring fails when a
# module includes something it does not declare here.
#
# portkit_subsystem(KEY TITLE [TESTS name...]): TESTS are unit tests
#   (tests/NAME_test.cc) of the subsystem that no single module owns.
# portkit_module(NAME SUBSYSTEM [BASE] [DEPENDS name...]): lib/NAME.cc and
#   its public header lib/NAME.h; DEPENDS lists every module and internal
#   header that they include. BASE: the internal headers of SUBSYSTEM may
#   include lib/NAME.h (the module declares the types the subsystem is built
#   on, or calls its internal headers wrap).
# portkit_internal(NAME SUBSYSTEM [DEPENDS name...]):
#   lib/internal/SUBSYSTEM/NAME.h, shared inside the library and never
#   installed.
#
# The map is layered: a subsystem includes nothing of the subsystems listed
# after it, and inside a subsystem the internal headers include no module
# but the BASE ones (a test configures maps that break either rule).

portkit_subsystem(interface "0 library interface" TESTS stress)
portkit_subsystem(harness "1 check harness and stream support" TESTS stream alloc-fail rounding-mode)
portkit_subsystem(hash "2 hashed containers")
portkit_subsystem(printf "3 formatted output" TESTS printf-float printf-outdigits printf-text printf-width printf-write)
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

portkit_internal(assertion interface)
portkit_internal(readlink-growth links)
portkit_internal(errno-saver interface)
portkit_internal(locale-cache text)
portkit_internal(hash-buckets hash DEPENDS hash)
portkit_internal(hash-keyed hash DEPENDS hash hash-buckets)
portkit_internal(ascii-case text)
portkit_internal(cpu-features text)
portkit_internal(mbscasecmp-seam text DEPENDS cpu-features)
portkit_internal(memcasecmp-seam text DEPENDS cpu-features)
portkit_internal(memchr2-seam stream-reading DEPENDS cpu-features)
portkit_internal(printf-flags printf DEPENDS printf-parse)
portkit_internal(printf-conversion printf DEPENDS printf-parse)
portkit_internal(printf-directive printf DEPENDS printf-conversion printf-flags printf-number printf-parse)
portkit_internal(printf-fetch printf DEPENDS printf-parse)
portkit_internal(printf-number printf DEPENDS saturating)
portkit_internal(float-decimal printf DEPENDS decimal-digits)
portkit_internal(float-bits printf DEPENDS x87)
portkit_internal(rounding-mode printf DEPENDS float-decimal)
portkit_internal(printf-float printf DEPENDS float-bits float-decimal printf-parse printf-width printf-write)
portkit_internal(printf-outdigits printf)
portkit_internal(printf-route printf DEPENDS float-bits printf-conversion printf-float printf-outdigits printf-parse
  printf-width rounding-mode)
portkit_internal(printf-special-field printf DEPENDS printf-parse printf-write)
portkit_internal(printf-native printf DEPENDS printf-conversion printf-parse printf-width printf-write)
portkit_internal(printf-wide printf)
portkit_internal(printf-width printf DEPENDS printf-conversion printf-number printf-parse)
portkit_internal(decimal-digits printf)
portkit_internal(fill-bytes printf)
portkit_internal(printf-write printf DEPENDS decimal-digits fill-bytes printf-parse)
portkit_internal(saturating interface)
portkit_internal(safe-fd safe-fd DEPENDS dup-safer fcntl)
portkit_internal(stream-fields harness)
portkit_internal(x87 printf)
portkit_internal(xstrtol-template numeric DEPENDS assertion xstrtol)

portkit_module(attributes interface HEADER_ONLY)
portkit_module(version interface)

portkit_module(progname harness)
portkit_module(fseeko harness DEPENDS stream-fields)
portkit_module(fflush harness DEPENDS fseeko stream-fields)
portkit_module(fclose harness DEPENDS fflush)

portkit_module(hash hash BASE DEPENDS errno-saver hash-buckets hash-keyed)
portkit_module(ino-map hash DEPENDS hash hash-keyed)
portkit_module(di-set hash DEPENDS errno-saver hash hash-buckets hash-keyed ino-map)
portkit_module(i-ring hash)

portkit_module(printf-parse printf BASE DEPENDS printf-directive printf-number saturating)
portkit_module(printf-args printf DEPENDS printf-fetch printf-parse)
portkit_module(isnanl printf DEPENDS x87)
portkit_module(printf-special printf DEPENDS isnanl printf-parse printf-route printf-special-field
  printf-width saturating)
portkit_module(vasnprintf printf DEPENDS errno-saver float-bits printf-args printf-directive printf-fetch
  printf-conversion printf-float printf-native printf-number printf-outdigits printf-parse printf-route
  printf-wide printf-width printf-write saturating)
portkit_module(fseterr printf DEPENDS stream-fields)
portkit_module(vfprintf printf DEPENDS errno-saver fseterr stream-fields vasnprintf)
portkit_module(vprintf printf DEPENDS vfprintf)

portkit_module(strftime time DEPENDS decimal-digits fill-bytes)
portkit_module(posixtm time)

portkit_module(xstrtol numeric BASE DEPENDS xstrtol-template)
portkit_module(xstrtoimax numeric DEPENDS xstrtol xstrtol-template)
portkit_module(xstrtoul numeric DEPENDS xstrtol xstrtol-template)
portkit_module(xstrtoumax numeric DEPENDS xstrtol xstrtol-template)
portkit_module(exitfail numeric)
portkit_module(xstrtol-error numeric DEPENDS exitfail xstrtol)

portkit_module(filevercmp text)
portkit_module(mbsalign text DEPENDS errno-saver locale-cache saturating)
portkit_module(strnlen1 text)
portkit_module(mbchar text)
portkit_module(mbuiter text DEPENDS assertion mbchar strnlen1)
portkit_module(mbscasecmp text DEPENDS ascii-case errno-saver locale-cache mbscasecmp-seam mbuiter)
portkit_module(memcasecmp text DEPENDS ascii-case locale-cache memcasecmp-seam)
portkit_module(memcoll text)

portkit_module(rand-isaac random)

portkit_module(freadahead stream-reading DEPENDS stream-fields)
portkit_module(freadptr stream-reading DEPENDS stream-fields)
portkit_module(freadseek stream-reading DEPENDS freadahead freadptr fseeko stream-fields)
portkit_module(memchr2 stream-reading DEPENDS memchr2-seam)
portkit_module(getndelim2 stream-reading DEPENDS freadptr freadseek memchr2 saturating
  stream-fields)
portkit_module(argv-iter stream-reading)
portkit_module(read-file stream-reading DEPENDS errno-saver)

portkit_module(fcntl safe-fd BASE DEPENDS errno-saver)
portkit_module(dup-safer safe-fd BASE DEPENDS fcntl)
portkit_module(fd-safer safe-fd DEPENDS errno-saver safe-fd)
portkit_module(open-safer safe-fd DEPENDS fcntl fd-safer safe-fd)
portkit_module(openat-safer safe-fd DEPENDS fcntl fd-safer safe-fd)
portkit_module(fopen-safer safe-fd DEPENDS errno-saver fclose safe-fd)
portkit_module(freopen-safer safe-fd DEPENDS safe-fd)
portkit_module(opendir-safer safe-fd DEPENDS errno-saver safe-fd)

portkit_module(allocator links)
portkit_module(careadlinkat links DEPENDS allocator readlink-growth errno-saver)
portkit_module(areadlink links DEPENDS careadlinkat)
portkit_module(areadlinkat links DEPENDS careadlinkat)
portkit_module(areadlink-with-size links DEPENDS readlink-growth errno-saver)

portkit_module(file-has-acl file-calls)
portkit_module(fadvise file-calls DEPENDS errno-saver)
