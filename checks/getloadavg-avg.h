// How check-getloadavg judges one load average. Kept apart from the
// program so the classification can be tabled in a unit test.
#ifndef PORTKIT_CHECKS_GETLOADAVG_AVG_H
#define PORTKIT_CHECKS_GETLOADAVG_AVG_H

namespace loadavg {

enum class warning { none, low, high };

struct verdict {
  warning warn; // worth a line when the averages are not being printed
  bool fatal;   // no load average can be negative or NaN
};

constexpr verdict judge(double value) {
  const warning warn = value < 0.01      ? warning::low
                       : value > 1000000 ? warning::high
                                         : warning::none;
  return {warn, value < 0 || value != value};
}

} // namespace loadavg

#endif
