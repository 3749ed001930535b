// check-getaddrinfo: look-ups of four public host names resolve, or the
// names are unknown here; a host without network makes it a skip, never a
// failure.
#include <errno.h>
#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "getaddrinfo-result.h"

namespace {

int skip = 0;

int simple(const char *host, const char *service) {
  if (skip) return 0;

  struct addrinfo *list;
  const int result = getaddrinfo(host, service, nullptr, &list);
  const int err = errno;

  switch (lookup::classify(result)) {
  case lookup::outcome::resolved:
    for (const struct addrinfo *ai = list; ai != nullptr; ai = ai->ai_next) {
      static char hostbuf[8192];
      static char servbuf[8192];
      // The reverse look-up is exercised, not judged: a numeric answer
      // cannot depend on the network.
      getnameinfo(ai->ai_addr, ai->ai_addrlen, hostbuf, sizeof hostbuf - 1, servbuf,
                  sizeof servbuf - 1, NI_NUMERICHOST | NI_NUMERICSERV);
    }
    freeaddrinfo(list);
    return 0;
  case lookup::outcome::no_network:
    skip++;
    fputs("skipping getaddrinfo test: no network?\n", stderr);
    return 77;
  case lookup::outcome::absent: return 0;
  case lookup::outcome::system_error:
    fprintf(stderr, "system error: %s\n", strerror(err));
    return 1;
  case lookup::outcome::failed:
    fprintf(stderr, "getaddrinfo %s %s: %s\n", host, service, gai_strerror(result));
    break;
  }
  return 1;
}

} // namespace

int main() {
  return simple("www.example.com", "http") + simple("www.ietf.org", "https") +
         simple("www.iana.org", "http") + simple("www.w3.org", "ldap");
}
