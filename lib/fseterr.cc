#include "fseterr.h"

#include "stdio-impl.h"

void fseterr(FILE *fp) { portkit::stream::set_flag_bits(fp, portkit::stream::kErrSeen); }
