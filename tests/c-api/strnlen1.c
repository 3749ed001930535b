/*
 * Counts the terminator when it lies within the limit, giving 4, and otherwise returns the limit.
 */
#include <portkit/strnlen1.h>

int main(void) { return strnlen1("abc", 10) == 4 && strnlen1("abc", 2) == 2 ? 0 : 1; }
