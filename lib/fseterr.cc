/*
 * Raises a stream's error flag directly, without any failed I/O.
 */
#include "fseterr.h"

#include "internal/stream-fields.h"

void fseterr(FILE *fp) { portkit::stream::set_flag_bits(fp, portkit::stream::kErrSeen); }
