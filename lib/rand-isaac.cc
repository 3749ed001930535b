#include "rand-isaac.h"

#include <string.h>

namespace {

using u64 = uint64_t;

// The word of M selected by bits 3..10 of X. Masking the byte offset instead
// of shifting and masking the index saves an instruction per lookup.
inline u64 ind(const u64 *m, u64 x) {
  u64 w;
  memcpy(&w, reinterpret_cast<const char *>(m) + (x & ((ISAAC_WORDS - 1) * sizeof(u64))), sizeof w);
  return w;
}

// One output step. MIX is A's scramble for this position modulo 4; MM points
// at m[i], OTHER at m[(i + 128) % 256].
//
// The result B = LOAD + X of each step feeds the next step's address, and
// that chain (add, shift, mask, load) bounds the generator's speed. The
// state carries LOAD and X apart so that X joins the off-chain sum of the
// next step and the chain loses one add.
struct chain {
  u64 load; // ind(y >> 8) of the previous step
  u64 x;    // m[i] of the previous step, before it was replaced
};

template <int Step>
inline void step(const u64 *m, u64 *mm, const u64 *other, u64 &a, chain &b, u64 *out) {
  if constexpr (Step == 0)
    a = ~(a ^ (a << 21));
  else if constexpr (Step == 1)
    a ^= a >> 5;
  else if constexpr (Step == 2)
    a ^= a << 12;
  else
    a ^= a >> 33;
  a += *other;
  const u64 x = *mm;
  u64 off_chain = ind(m, x) + a + b.x;
  // Keeps the compiler from folding the sum back into the chain.
  __asm__("" : "+r"(off_chain));
  const u64 y = off_chain + b.load;
  *mm = y;
  b.load = ind(m, y >> 8);
  b.x = x;
  *out = b.load + x;
}

// Steps over m[first, first + 128) with the second operand 128 words away
// (wrapping), four at a time so the scramble needs no branch.
inline void half(u64 *m, u64 *mm, const u64 *other, u64 &a, chain &b, u64 *out) {
  for (int i = 0; i < ISAAC_WORDS / 2; i += 4) {
    step<0>(m, mm + i, other + i, a, b, out + i);
    step<1>(m, mm + i + 1, other + i + 1, a, b, out + i + 1);
    step<2>(m, mm + i + 2, other + i + 2, a, b, out + i + 2);
    step<3>(m, mm + i + 3, other + i + 3, a, b, out + i + 3);
  }
}

inline void mix(u64 (&v)[8]) {
  u64 &a = v[0], &b = v[1], &c = v[2], &d = v[3], &e = v[4], &f = v[5], &g = v[6], &h = v[7];
  // The mix laid out as its eight rows of three steps.
  // clang-format off
  a -= e; f ^= h >> 9;  h += a;
  b -= f; g ^= a << 9;  a += b;
  c -= g; h ^= b >> 23; b += c;
  d -= h; a ^= c << 15; c += d;
  e -= a; b ^= d >> 14; d += e;
  f -= b; c ^= e << 20; e += f;
  g -= c; d ^= f >> 17; f += g;
  h -= d; e ^= g << 14; g += h;
  // clang-format on
}

// Eight copies of the golden-ratio word after four rounds of mix.
constexpr u64 kSeedStart[8] = {
    0x647C4677A2884B7C, 0xB9F8B322C73AC862, 0x8C0EA5053D4712A0, 0xB29B2E824A595524,
    0x82F053DB8355E0CE, 0x48FE4A0FA5A09315, 0xAE985BF2CBFC89ED, 0x98F5704F6C44C0AB,
};

} // namespace

void isaac_seed(isaac_state *s) {
  u64 v[8];
  memcpy(v, kSeedStart, sizeof v);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < ISAAC_WORDS; i += 8) {
      for (int j = 0; j < 8; ++j) v[j] += s->m[i + j];
      mix(v);
      memcpy(&s->m[i], v, sizeof v);
    }
  }
  s->a = s->b = s->c = 0;
}

void isaac_refill(isaac_state *s, uint64_t result[ISAAC_WORDS]) {
  u64 *m = s->m;
  u64 a = s->a;
  chain b = {s->b + ++s->c, 0};
  half(m, m, m + ISAAC_WORDS / 2, a, b, result);
  half(m, m + ISAAC_WORDS / 2, m, a, b, result + ISAAC_WORDS / 2);
  s->a = a;
  s->b = b.load + b.x;
}
