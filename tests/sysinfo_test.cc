// The judgement logic of two host-information checks: how check-getloadavg
// classifies one average and how check-getaddrinfo maps a look-up result.
#include <gtest/gtest.h>
#include <math.h>
#include <netdb.h>

#include "../checks/getaddrinfo-result.h"
#include "../checks/getloadavg-avg.h"

namespace {

struct AvgCase {
  double value;
  loadavg::warning warn;
  bool fatal;
};

TEST(LoadAverage, Judge) {
  using loadavg::warning;
  const AvgCase cases[] = {
      {0.5, warning::none, false},
      {0.01, warning::none, false}, // the low bound itself is fine
      {0.0099, warning::low, false},
      {0.0, warning::low, false}, // an idle host: a warning only
      {1000000.0, warning::none, false},
      {1000000.5, warning::high, false},
      {-0.0, warning::low, false}, // negative zero is not below 0
      {-1e-9, warning::low, true}, // below 0 ends the check
      {-HUGE_VAL, warning::low, true},
      {HUGE_VAL, warning::high, false},
      {NAN, warning::none, true}, // neither low nor high, but fatal
  };
  for (const AvgCase &c : cases) {
    const loadavg::verdict v = loadavg::judge(c.value);
    EXPECT_EQ(v.warn, c.warn) << c.value;
    EXPECT_EQ(v.fatal, c.fatal) << c.value;
  }
}

TEST(AddressLookup, Classify) {
  using lookup::outcome;
  const struct {
    int result;
    outcome expected;
  } cases[] = {
      {0, outcome::resolved},          {EAI_AGAIN, outcome::no_network},
      {EAI_NONAME, outcome::absent},   {EAI_NODATA, outcome::absent},
      {EAI_SERVICE, outcome::absent},  {EAI_SYSTEM, outcome::system_error},
      {EAI_FAIL, outcome::failed},     {EAI_FAMILY, outcome::failed},
      {EAI_MEMORY, outcome::failed},   {EAI_BADFLAGS, outcome::failed},
      {EAI_SOCKTYPE, outcome::failed}, {12345, outcome::failed},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lookup::classify(c.result), c.expected) << gai_strerror(c.result);
}

} // namespace
