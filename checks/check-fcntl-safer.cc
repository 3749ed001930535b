// check-fcntl-safer: open_safer behaves as open does on missing names,
// trailing slashes, directories, devices and symbolic links.
#include <portkit/open-safer.h>

#include "check.h"
#include "open-calls.h"

int main() { return open_calls::check(open_safer, "check-fcntl-safer.t", true); }
