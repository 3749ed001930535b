/* Not a check: the locale probe of the check drivers. Prints the character
   set of the locale that the environment selects (LC_ALL, LANG, LOCPATH),
   as a program of this build sees it, and exits 1 when that locale does not
   load. It stands in for locale(1), which answers for the host's C library:
   in a cross build the checks run on the target's, under an emulator, and
   only a program of the target can say what loads there. */
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>

int main(void) {
  if (setlocale(LC_ALL, "") == NULL) return 1;
  return puts(nl_langinfo(CODESET)) < 0 ? 1 : 0;
}
