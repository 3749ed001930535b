/*
 * Compares two words that differ only in letter case, expecting equality.
 */
#include <portkit/mbscasecmp.h>

int main(void) { return mbscasecmp("Paragraph", "pARAGRAPH") == 0 ? 0 : 1; }
