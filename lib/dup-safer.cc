/*
 * Asks F_DUPFD for the lowest free descriptor from 3 up.
 */
#include "dup-safer.h"

#include <unistd.h>

#include "fcntl.h"

int dup_safer(int fd) { return rpl_fcntl(fd, F_DUPFD, STDERR_FILENO + 1); }
