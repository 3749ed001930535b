/* fseterr: set a stream's error indicator. */
#ifndef PORTKIT_FSETERR_H
#define PORTKIT_FSETERR_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets FP's error indicator, the one that ferror reports and clearerr
   clears, and changes nothing else in the stream. Takes no lock; cannot
   fail; errno untouched. */
void fseterr(FILE *fp);

#ifdef __cplusplus
}
#endif

#endif
