/*
 * Supplies the C heap functions that careadlinkat falls back on when given no allocator.
 */
#include "allocator.h"

#include <stdlib.h>

const struct allocator stdlib_allocator = {malloc, realloc, free, nullptr};
