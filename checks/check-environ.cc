// check-environ: the process environment list is reachable and names a
// search path.
#include <string.h>
#include <unistd.h>

int main() {
  if (environ == nullptr) return 1; // cleared by the starter
  for (char **entry = environ; *entry != nullptr; ++entry)
    if (strncmp(*entry, "PATH=", 5) == 0) return 0;
  return 1;
}
