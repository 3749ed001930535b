// A time zone for the length of one scope: TZ is set and the process's own
// TZ (or its absence) comes back at the end, so a test that reads the local
// zone never depends on the caller's environment.
#ifndef PORTKIT_TESTS_ZONE_SCOPE_H
#define PORTKIT_TESTS_ZONE_SCOPE_H

#include <stdlib.h>
#include <time.h>

#include <string>

class ZoneScope {
public:
  explicit ZoneScope(const char *tz) {
    const char *old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    set(tz);
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneScope(const ZoneScope &) = delete;
  ZoneScope &operator=(const ZoneScope &) = delete;

  // Switches zones within the scope; the end of the scope still restores
  // what was there before it.
  static void set(const char *tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

private:
  bool had_ = false;
  std::string saved_;
};

#endif
