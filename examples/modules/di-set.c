/* di-set: a short example, compiled and run by make test. */
#include <portkit/di-set.h>
#include <sys/stat.h>

int main(void) {
  struct stat st;
  di_set *seen = di_set_alloc();
  if (seen == NULL || stat(".", &st) != 0) return 1;
  int first = di_set_insert(seen, st.st_dev, st.st_ino);  /* 1: new */
  int second = di_set_insert(seen, st.st_dev, st.st_ino); /* 0: visited already */
  int member = di_set_lookup(seen, st.st_dev, st.st_ino);
  di_set_free(seen);
  return !(first == 1 && second == 0 && member == 1);
}
