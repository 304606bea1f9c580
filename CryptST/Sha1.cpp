#include "CryptST/Sha1.h"

#include <bit>
#include <cstring>

#include "CryptST/Bytes.h"
#include "CryptST/Wipe.h"

namespace CryptST {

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

// The 80 steps are written out with the schedule in sixteen named words: in this form the
// rotation of the five working variables costs nothing and the schedule stays in scalar
// registers, which is what makes the block function as fast as hand-written code.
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

inline void Sha1Block(std::uint32_t state[5], std::uint32_t workspace[16], const std::uint8_t* block) noexcept {
  std::uint32_t w[16];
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
  // The schedule words end up in the computation's workspace, as if it had been built there.
  std::memcpy(workspace, w, sizeof w);
}

#undef CRYPTST_SHA1_FIVE
#undef CRYPTST_SHA1_STEP_X
#undef CRYPTST_SHA1_STEP
#undef CRYPTST_SHA1_EXPAND

constexpr std::uint8_t kZeros[64] = {};
constexpr std::uint8_t kMarker = 0x80;

}  // namespace

void Sha1Start(Sha1Context* context) noexcept {
  context->State[0] = 0x67452301u;
  context->State[1] = 0xefcdab89u;
  context->State[2] = 0x98badcfeu;
  context->State[3] = 0x10325476u;
  context->State[4] = 0xc3d2e1f0u;
  context->Count[0] = 0;
  context->Count[1] = 0;
}

void Sha1Compress(std::uint32_t state[5], const std::uint8_t block[64]) noexcept {
  std::uint32_t workspace[16];
  Sha1Block(state, workspace, block);
  WipeObject(workspace);
}

void Sha1Update(Sha1Context* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  std::uint32_t index = (context->Count[0] >> 3) & 0x3Fu;
  const std::uint32_t bits = length << 3;
  context->Count[0] += bits;
  if (context->Count[0] < bits) ++context->Count[1];
  context->Count[1] += length >> 29;

  const std::uint32_t partLength = 64 - index;
  std::uint32_t i = 0;
  if (length >= partLength) {
    std::memcpy(context->Buffer + index, data, partLength);
    Sha1Block(context->State, context->Workspace, context->Buffer);
    for (i = partLength; length - i >= 64; i += 64) Sha1Block(context->State, context->Workspace, data + i);
    index = 0;
  }
  if (length > i) std::memcpy(context->Buffer + index, data + i, length - i);
}

void Sha1Finish(std::uint8_t digest[20], Sha1Context* context) noexcept {
  std::uint8_t bits[8];
  StoreBe32(bits, context->Count[1]);
  StoreBe32(bits + 4, context->Count[0]);
  Sha1Update(context, &kMarker, 1);
  // As many zero bytes as single-byte updates would feed until the bit count is 448 mod 512;
  // one update of them leaves Count and Buffer exactly as those updates would.
  const std::uint32_t waiting = (context->Count[0] >> 3) & 0x3Fu;
  Sha1Update(context, kZeros, (waiting <= 56 ? 56 : 120) - waiting);
  Sha1Update(context, bits, 8);
  for (int i = 0; i < 5; ++i) StoreBe32(digest + 4 * i, context->State[i]);

  WipeObject(context->Buffer);
  WipeObject(context->State);
  WipeObject(context->Count);
  WipeObject(bits);
  Sha1Block(context->State, context->Workspace, context->Buffer);
}

}  // namespace CryptST
