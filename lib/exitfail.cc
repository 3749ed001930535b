/*
 * Holds the fatal exit status, constant-initialized, so static constructors can read it.
 */
#include "exitfail.h"

#include <stdlib.h>

int exit_failure = EXIT_FAILURE;
