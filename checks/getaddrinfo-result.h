// What check-getaddrinfo makes of getaddrinfo's answer for one look-up.
// Kept apart from the program so the mapping can be tabled in a unit test.
#ifndef PORTKIT_CHECKS_GETADDRINFO_RESULT_H
#define PORTKIT_CHECKS_GETADDRINFO_RESULT_H

#include <netdb.h>

namespace lookup {

enum class outcome {
  resolved,     // walk the list: 0
  no_network,   // skip this and every later look-up: 77
  absent,       // the name or the service does not exist here, no fault: 0
  system_error, // report the captured errno: 1
  failed,       // 1
};

constexpr outcome classify(int result) {
  switch (result) {
  case 0: return outcome::resolved;
  case EAI_AGAIN: return outcome::no_network;
  case EAI_NONAME:
#ifdef EAI_NODATA
  case EAI_NODATA:
#endif
  case EAI_SERVICE: return outcome::absent;
  case EAI_SYSTEM: return outcome::system_error;
  default: return outcome::failed;
  }
}

} // namespace lookup

#endif
