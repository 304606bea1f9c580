#include "plugin/cryptst/Md5.h"

#include <bit>
#include <cstring>

#include "plugin/cryptst/BlockBuffer.h"
#include "plugin/cryptst/Bytes.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

// The 64 steps are written out: the four chains of dependent additions are the whole cost of
// MD5, and only the unrolled form lets the compiler schedule them with constant operands.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) + (y & ~z); }
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// The message word and constant are added first: they do not wait for the previous step.
#define CRYPTST_MD5_STEP(f, a, b, c, d, word, shift, constant) \
  a += (word) + (constant);                                    \
  a += f(b, c, d);                                             \
  a = std::rotl(a, shift) + b

inline void Md5Block(std::uint32_t state[4], const std::uint8_t* block) noexcept {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  CRYPTST_MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478u);
  CRYPTST_MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756u);
  CRYPTST_MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070dbu);
  CRYPTST_MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceeeu);
  CRYPTST_MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0fafu);
  CRYPTST_MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62au);
  CRYPTST_MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613u);
  CRYPTST_MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501u);
  CRYPTST_MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8u);
  CRYPTST_MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7afu);
  CRYPTST_MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1u);
  CRYPTST_MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7beu);
  CRYPTST_MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122u);
  CRYPTST_MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193u);
  CRYPTST_MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438eu);
  CRYPTST_MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821u);

  CRYPTST_MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562u);
  CRYPTST_MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340u);
  CRYPTST_MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51u);
  CRYPTST_MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aau);
  CRYPTST_MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105du);
  CRYPTST_MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453u);
  CRYPTST_MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681u);
  CRYPTST_MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8u);
  CRYPTST_MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6u);
  CRYPTST_MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6u);
  CRYPTST_MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87u);
  CRYPTST_MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14edu);
  CRYPTST_MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905u);
  CRYPTST_MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8u);
  CRYPTST_MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9u);
  CRYPTST_MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8au);

  CRYPTST_MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942u);
  CRYPTST_MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681u);
  CRYPTST_MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122u);
  CRYPTST_MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380cu);
  CRYPTST_MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44u);
  CRYPTST_MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9u);
  CRYPTST_MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60u);
  CRYPTST_MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70u);
  CRYPTST_MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6u);
  CRYPTST_MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fau);
  CRYPTST_MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085u);
  CRYPTST_MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05u);
  CRYPTST_MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039u);
  CRYPTST_MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5u);
  CRYPTST_MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8u);
  CRYPTST_MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665u);

  CRYPTST_MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244u);
  CRYPTST_MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97u);
  CRYPTST_MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7u);
  CRYPTST_MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039u);
  CRYPTST_MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3u);
  CRYPTST_MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92u);
  CRYPTST_MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47du);
  CRYPTST_MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1u);
  CRYPTST_MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4fu);
  CRYPTST_MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0u);
  CRYPTST_MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314u);
  CRYPTST_MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1u);
  CRYPTST_MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82u);
  CRYPTST_MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235u);
  CRYPTST_MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bbu);
  CRYPTST_MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391u);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  WipeObject(x);
}

#undef CRYPTST_MD5_STEP

constexpr std::uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
constexpr std::uint8_t kPadding[64] = {0x80};

}  // namespace

void Md5Start(Md5Context* context) noexcept {
  std::memcpy(context->State, kInitialState, sizeof kInitialState);
  context->Count[0] = 0;
  context->Count[1] = 0;
}

void Md5Compress(std::uint32_t state[4], const std::uint8_t block[64]) noexcept { Md5Block(state, block); }

void Md5Update(Md5Context* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  const std::uint32_t waiting = WaitingBytes(context->Count);
  AddBitCount(context->Count, length);
  BufferedUpdate(context->Buffer, waiting, data, length,
                 [context](const std::uint8_t* block) { Md5Block(context->State, block); });
}

void Md5Finish(std::uint8_t digest[16], Md5Context* context) noexcept {
  std::uint8_t bits[8];
  StoreLe32(bits, context->Count[0]);
  StoreLe32(bits + 4, context->Count[1]);
  const std::uint32_t waiting = WaitingBytes(context->Count);
  Md5Update(context, kPadding, waiting < 56 ? 56 - waiting : 120 - waiting);
  Md5Update(context, bits, 8);
  for (int i = 0; i < 4; ++i) StoreLe32(digest + 4 * i, context->State[i]);
  WipeObject(*context);
  WipeObject(bits);
}

}  // namespace plugin::cryptst
