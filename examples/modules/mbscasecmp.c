/* mbscasecmp: a short example, compiled and run by make test. */
#include <portkit/mbscasecmp.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "C.UTF-8");
  return mbscasecmp("Hello", "hELLO") != 0 || mbscasecmp("apple", "Banana") >= 0;
}
