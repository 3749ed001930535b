// mbscasecmp in the locale the environment selects, which must be a UTF-8
// one whose towlower maps U+0130 to 'i' for the last four expectations.
#include <portkit/mbscasecmp.h>

#include <locale.h>

#include "check.h"

int main() {
  if (setlocale(LC_ALL, "") == nullptr) return 1;

  REQUIRE(mbscasecmp("paragraph", "Paragraph") == 0);
  REQUIRE(mbscasecmp("paragrapH", "parAgRaph") == 0);

  REQUIRE(mbscasecmp("paragraph", "paraLyzed") < 0);
  REQUIRE(mbscasecmp("paraLyzed", "paragraph") > 0);

  REQUIRE(mbscasecmp("para", "paragraph") < 0);
  REQUIRE(mbscasecmp("paragraph", "para") > 0);

  // With U+00F6, U+00FC and their capitals.
  REQUIRE(mbscasecmp("\303\266zg\303\274r", "\303\226ZG\303\234R") == 0);
  REQUIRE(mbscasecmp("\303\226ZG\303\234R", "\303\266zg\303\274r") == 0);

  // U+0130, capital I with dot above, folds to 'i' here.
  REQUIRE(mbscasecmp("turkish", "TURK\304\260SH") == 0);
  REQUIRE(mbscasecmp("TURK\304\260SH", "turkish") == 0);

  return 0;
}
