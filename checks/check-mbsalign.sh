# Driver of check-mbsalign. The program returns 0 after its C-locale half
# when en_US.UTF8 does not load, so a half run would pass unnoticed; this
# first confirms, in the same environment (LOCPATH included), that the
# locale loads. When it does not, the C half still runs, and the case fails
# if the build generated the locale (something is wrong with it) or skips
# with the reason if the build could not. The build's own probe asks (not
# locale(1)): the C library that counts is the program's, which in a cross
# build is the target's, run through $PORTKIT_EMULATOR.
# shellcheck disable=SC2086 # the emulator's words
charmap=$(LC_ALL=en_US.UTF8 $PORTKIT_EMULATOR "$PORTKIT_LOCALE_PROBE" 2>/dev/null)
if [ "$charmap" = UTF-8 ]; then
  exec ./check-mbsalign
fi
./check-mbsalign || exit $?
if [ "$PORTKIT_HAVE_EN_US_UTF8" = ON ]; then
  echo "check-mbsalign: en_US.UTF8 was generated in '$LOCPATH' but does not load; the UTF-8 half did not run" >&2
  exit 1
fi
echo "skipping UTF-8 half: no en_US.UTF-8 locale (install the locales package and reconfigure); the C-locale half passed" >&2
exit 77
