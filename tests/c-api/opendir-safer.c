/*
 * Opens the root directory and expects its descriptor to be above 2.
 */
#include <portkit/opendir-safer.h>
#include <dirent.h>
#include <stddef.h>

int main(void) {
  DIR *dp = opendir_safer("/");
  return dp != NULL && dirfd(dp) > 2 && closedir(dp) == 0 ? 0 : 1;
}
