// check-langinfo: the locale-information items, with their values on this
// platform. RADIXCHAR is what the formatted-output engine asks for.
#include <langinfo.h>

// The table packs several entries a line, in the header's order.
// clang-format off
#define LANGINFO_ITEMS(X)                                                                         \
  X(CODESET, 0xE) X(RADIXCHAR, 0x10000) X(THOUSEP, 0x10001) X(D_T_FMT, 0x20028)                   \
  X(D_FMT, 0x20029) X(T_FMT, 0x2002A) X(T_FMT_AMPM, 0x2002B) X(AM_STR, 0x20026)                    \
  X(PM_STR, 0x20027) X(DAY_1, 0x20007) X(DAY_2, 0x20008) X(DAY_3, 0x20009) X(DAY_4, 0x2000A)       \
  X(DAY_5, 0x2000B) X(DAY_6, 0x2000C) X(DAY_7, 0x2000D) X(ABDAY_1, 0x20000) X(ABDAY_2, 0x20001)    \
  X(ABDAY_3, 0x20002) X(ABDAY_4, 0x20003) X(ABDAY_5, 0x20004) X(ABDAY_6, 0x20005)                  \
  X(ABDAY_7, 0x20006) X(MON_1, 0x2001A) X(MON_2, 0x2001B) X(MON_3, 0x2001C) X(MON_4, 0x2001D)      \
  X(MON_5, 0x2001E) X(MON_6, 0x2001F) X(MON_7, 0x20020) X(MON_8, 0x20021) X(MON_9, 0x20022)        \
  X(MON_10, 0x20023) X(MON_11, 0x20024) X(MON_12, 0x20025) X(ABMON_1, 0x2000E)                    \
  X(ABMON_2, 0x2000F) X(ABMON_3, 0x20010) X(ABMON_4, 0x20011) X(ABMON_5, 0x20012)                 \
  X(ABMON_6, 0x20013) X(ABMON_7, 0x20014) X(ABMON_8, 0x20015) X(ABMON_9, 0x20016)                 \
  X(ABMON_10, 0x20017) X(ABMON_11, 0x20018) X(ABMON_12, 0x20019) X(ERA, 0x2002C)                  \
  X(ERA_D_FMT, 0x2002E) X(ERA_D_T_FMT, 0x20030) X(ERA_T_FMT, 0x20031) X(ALT_DIGITS, 0x2002F)      \
  X(CRNCYSTR, 0x4000F) X(YESEXPR, 0x50000) X(NOEXPR, 0x50001)
// clang-format on

#define ITEM(name, value) name,
// Expands one table of name and value pairs twice: into an array initialiser, which needs each
// name to exist and convert to int, and into one static_assert per pair, which pins its value. The
// checking happens at compile time, so a mismatch shows up as a failed build and main has nothing
// left to do. An entry added to the table reaches both expansions and changes the count asserted
// at the end.
int items[] = {LANGINFO_ITEMS(ITEM)};

// CODESET, for one, gives static_assert(CODESET == 0xE, ...) with the message "CODESET is not
// 0xE". The semicolon belongs to the macro, so the expansion needs no separator.
#define ASSERT_ITEM(name, value) static_assert(name == value, #name " is not " #value);
LANGINFO_ITEMS(ASSERT_ITEM)
static_assert(sizeof items / sizeof items[0] == 55, "55 items");

int main() { return 0; }
