// check-sys_utsname: the host-identification header declares its record.
#include <sys/utsname.h>

int main() {
  [[maybe_unused]] struct utsname name;
  return 0;
}
