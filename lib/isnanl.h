/** @file
   isnanl: NaN test for long double that reads the encoding itself: the x87 80-bit format on
   x86, IEEE binary128 on aarch64 and s390x.

   Thread safety: pure; safe to call from several threads. */
#ifndef PORTKIT_ISNANL_H
#define PORTKIT_ISNANL_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Tells whether X is a NaN. On x87, besides quiet and signalling NaNs, every encoding the FPU
   treats as invalid counts as NaN: pseudo-denormals (exponent 0, integer bit set), unnormals
   (ordinary exponent, integer bit clear), and pseudo-infinities and pseudo-NaNs (exponent all
   ones, integer bit clear); only the two canonical infinities are non-NaN with the exponent all
   ones. On binary128, X is a NaN exactly when its 15-bit exponent is all ones and its 112-bit
   fraction is not zero, read in the target's byte order. Performs no floating-point operation on
   X, so it raises no exception.
   @return 1 when X is a NaN, else 0; it cannot fail.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
int rpl_isnanl(long double x);

PORTKIT_END_DECLS

#endif
