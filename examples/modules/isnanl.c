/* isnanl: a short example, compiled and run by make test. */
#include <portkit/isnanl.h>
#include <math.h>

int main(void) {
  volatile long double zero = 0.0L;
  return !(rpl_isnanl(zero / zero) && !rpl_isnanl(HUGE_VALL) && !rpl_isnanl(1.0L));
}
