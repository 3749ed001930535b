// The fuzz harnesses as the replay test sees them: each one's entry points,
// renamed and registered by a wrapper generated for it (tests/CMakeLists.txt).
#ifndef PORTKIT_TESTS_FUZZ_REPLAY_H
#define PORTKIT_TESTS_FUZZ_REPLAY_H

#include <stddef.h>
#include <stdint.h>

namespace portkit_replay {

using entry = int (*)(const uint8_t *, size_t);
using initializer = int (*)(int *, char ***);

// Registers the harness NAME_fuzz (from a static initialiser) with its
// entry point and its initialiser (null when it has none); returns true.
bool add(const char *name, entry one, initializer init);

} // namespace portkit_replay

#endif
