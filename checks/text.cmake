# Text comparison and alignment.
portkit_check(check-filevercmp SUBSYSTEM text)
# The UTF-8 half needs en_US.UTF8: the build's generated copy, through
# LOCPATH. The driver script makes sure that half really ran.
portkit_check(check-mbsalign SUBSYSTEM text SCRIPT check-mbsalign.sh
  ENV LOCPATH=${PORTKIT_LOCPATH} PORTKIT_HAVE_EN_US_UTF8=${PORTKIT_HAVE_EN_US_UTF8}
      PORTKIT_LOCALE_PROBE=$<TARGET_FILE:portkit-locale-probe>)
# C.UTF-8 ships with the C library and folds U+0130 to 'i'.
portkit_check(check-mbscasecmp SUBSYSTEM text ENV LC_ALL=C.UTF-8)
portkit_check(check-memcasecmp SUBSYSTEM text)
portkit_check(check-memcoll SUBSYSTEM text)
