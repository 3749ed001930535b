// check-sys_wait: every status value examined is exactly one of exited,
// killed by a signal, or stopped.
#include <sys/wait.h>

int main() {
  for (int status = 0; status <= 0x4000; status = status == 0 ? 1 : status * 2) {
    if (status == 0x80) continue; // a core-dump flag without a signal: no real status
    const int kinds =
        (WIFEXITED(status) ? 1 : 0) + (WIFSIGNALED(status) ? 1 : 0) + (WIFSTOPPED(status) ? 1 : 0);
    if (kinds != 1) return 1;
  }
  return 0;
}
