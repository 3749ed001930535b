# Links and directory entries: reading links (the allocating readers too),
# and creating and removing links, directories and named fifos.
foreach(program check-readlinkat check-areadlink check-areadlinkat
                check-areadlink-with-size check-symlinkat check-unlinkat
                check-unlink check-remove check-mknod)
  portkit_check(${program} SUBSYSTEM links)
endforeach()
