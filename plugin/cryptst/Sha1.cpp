#include "plugin/cryptst/Sha1.h"

#include <bit>
#include <cstring>

#include "plugin/cryptst/BlockBuffer.h"
#include "plugin/cryptst/Bytes.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

constexpr std::uint32_t kRound1 = 0x5a827999u;
constexpr std::uint32_t kRound2 = 0x6ed9eba1u;
constexpr std::uint32_t kRound3 = 0x8f1bbcdcu;
constexpr std::uint32_t kRound4 = 0xca62c1d6u;

constexpr std::uint32_t Choose(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return d ^ (b & (c ^ d)); }
constexpr std::uint32_t Parity(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
constexpr std::uint32_t Majority(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return (b & c) + (d & (b ^ c));
}

// The 80 steps are written out: in this form the rotation of the five working variables costs
// nothing and every schedule index is a constant, which is what makes the block function as
// fast as hand-written code. The schedule lives in the sixteen words of the workspace w.
#define CRYPTST_SHA1_EXPAND(t) \
  w[(t)&15] = std::rotl(w[((t)-3) & 15] ^ w[((t)-8) & 15] ^ w[((t)-14) & 15] ^ w[(t)&15], 1)

// The terms are added in the order they become known, so that only the last addition waits
// for the working variable computed by the step before.
#define CRYPTST_SHA1_STEP(f, k, a, b, c, d, e, t) \
  e += w[(t)&15] + (k);                           \
  e += f(b, c, d);                                \
  e += std::rotl(a, 5);                           \
  b = std::rotl(b, 30)

#define CRYPTST_SHA1_STEP_X(f, k, a, b, c, d, e, t) \
  CRYPTST_SHA1_EXPAND(t);                           \
  CRYPTST_SHA1_STEP(f, k, a, b, c, d, e, t)

#define CRYPTST_SHA1_FIVE(step, f, k, t)   \
  step(f, k, a, b, c, d, e, (t));          \
  step(f, k, e, a, b, c, d, (t) + 1);      \
  step(f, k, d, e, a, b, c, (t) + 2);      \
  step(f, k, c, d, e, a, b, (t) + 3);      \
  step(f, k, b, c, d, e, a, (t) + 4)

// Runs the 80 steps over one block into state, building the message schedule in w: the block
// is copied there as sixteen big-endian words, and step t >= 16 replaces word t mod 16.
inline void Sha1Block(std::uint32_t state[5], std::uint32_t w[16], const std::uint8_t* block) noexcept {
  for (int i = 0; i < 16; ++i) w[i] = LoadBe32(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP, Choose, kRound1, 0);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP, Choose, kRound1, 5);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP, Choose, kRound1, 10);
  CRYPTST_SHA1_STEP(Choose, kRound1, a, b, c, d, e, 15);
  CRYPTST_SHA1_STEP_X(Choose, kRound1, e, a, b, c, d, 16);
  CRYPTST_SHA1_STEP_X(Choose, kRound1, d, e, a, b, c, 17);
  CRYPTST_SHA1_STEP_X(Choose, kRound1, c, d, e, a, b, 18);
  CRYPTST_SHA1_STEP_X(Choose, kRound1, b, c, d, e, a, 19);

  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound2, 20);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound2, 25);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound2, 30);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound2, 35);

  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Majority, kRound3, 40);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Majority, kRound3, 45);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Majority, kRound3, 50);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Majority, kRound3, 55);

  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound4, 60);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound4, 65);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound4, 70);
  CRYPTST_SHA1_FIVE(CRYPTST_SHA1_STEP_X, Parity, kRound4, 75);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

#undef CRYPTST_SHA1_FIVE
#undef CRYPTST_SHA1_STEP_X
#undef CRYPTST_SHA1_STEP
#undef CRYPTST_SHA1_EXPAND

constexpr std::uint32_t kInitialState[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
constexpr std::uint8_t kZeros[64] = {};
constexpr std::uint8_t kMarker = 0x80;

}  // namespace

void Sha1Start(Sha1Context* context) noexcept {
  std::memcpy(context->State, kInitialState, sizeof kInitialState);
  context->Count[0] = 0;
  context->Count[1] = 0;
}

void Sha1Compress(std::uint32_t state[5], const std::uint8_t block[64]) noexcept {
  std::uint32_t workspace[16];
  Sha1Block(state, workspace, block);
  WipeObject(workspace);
}

void Sha1Update(Sha1Context* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  const std::uint32_t waiting = WaitingBytes(context->Count);
  AddBitCount(context->Count, length);
  // The workspace of this call's blocks. On the stack the schedule is addressed through the
  // stack pointer; held in the context, it made the block function up to twice as slow,
  // depending on where the caller's context happened to lie.
  std::uint32_t workspace[16];
  BufferedUpdate(context->Buffer, waiting, data, length,
                 [context, &workspace](const std::uint8_t* block) { Sha1Block(context->State, workspace, block); });
  WipeObject(workspace);
}

void Sha1Finish(std::uint8_t digest[20], Sha1Context* context) noexcept {
  std::uint8_t bits[8];
  StoreBe32(bits, context->Count[1]);
  StoreBe32(bits + 4, context->Count[0]);
  Sha1Update(context, &kMarker, 1);
  // As many zero bytes as single-byte updates would feed until the bit count is 448 mod 512;
  // one update of them leaves Count and Buffer exactly as those updates would.
  const std::uint32_t waiting = WaitingBytes(context->Count);
  Sha1Update(context, kZeros, (waiting <= 56 ? 56 : 120) - waiting);
  Sha1Update(context, bits, 8);
  for (int i = 0; i < 5; ++i) StoreBe32(digest + 4 * i, context->State[i]);

  // Every block function call works in a schedule of its own, wiped by the
  // call that used it: nothing derived from the message is left outside the
  // context, so wiping the context ends the computation (no extra block).
  WipeObject(context->Buffer);
  WipeObject(context->State);
  WipeObject(context->Count);
  WipeObject(bits);
}

}  // namespace plugin::cryptst
